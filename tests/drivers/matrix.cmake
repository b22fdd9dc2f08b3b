# What proves the program on each driver profile of drivers.cmake. llvmpipe as it is runs every
# test (the GL tests on the 4.0 path, every scenario); pi-like runs the ...ES GL tests
# (tests/CMakeLists.txt) and the ES fallback's scenarios on X11 and Wayland (e2e.cmake,
# wayland.cmake); older-pc those scenarios on X11. The rows below add the other drivers: each runs
# the GL tests against the CPU reference through the program's own choice of context, and the start
# and keys scenarios where the driver draws fast enough for them. Included by tests/CMakeLists.txt
# after every group. Docs: docs/drivers.md.
if(WIN32)
    return()
endif()

# The GL tests that the ES fallback runs too, the same list under every profile.
set(ORVANEL_DRIVER_GL_TESTS OpenGLSupportGLTest SceneGLTest ParticleShadersGLTest
    ParticleSystemGLTest ClockRebaseGLTest ApplicationGLTest ApplicationLifetimeGLTest)

# orvanel_driver_gl_tests(SUFFIX PATH ENVIRONMENT...): each GL test once more as NAMEOnSUFFIX under
# the profile's ENVIRONMENT, where the program must choose PATH (desktop or es): the tests' window
# stops at once when it chose the other.
function(orvanel_driver_gl_tests suffix path)
    set(environment ${ARGN})
    if(path STREQUAL es)
        list(APPEND environment ORVANEL_TEST_ON_ES=1)
    endif()
    foreach(test IN LISTS ORVANEL_DRIVER_GL_TESTS)
        add_test(NAME ${test}On${suffix} COMMAND ${test})
        set_tests_properties(${test}On${suffix} PROPERTIES ENVIRONMENT "${environment}")
    endforeach()
endfunction()

#                       suffix    path     profile
orvanel_driver_gl_tests(OlderPC   es       ${ORVANEL_OLDER_PC_DRIVER})
orvanel_driver_gl_tests(Softpipe  es       ${ORVANEL_SOFTPIPE_DRIVER})
orvanel_driver_gl_tests(Zink      desktop  ${ORVANEL_ZINK_DRIVER})
orvanel_driver_gl_tests(ESOnly    es       ${ORVANEL_ES_ONLY_DRIVER})
# softpipe draws about one 800 x 600 frame in two seconds: its GL tests run for minutes, and
# start early under ctest -j (COST).
foreach(test IN LISTS ORVANEL_DRIVER_GL_TESTS)
    set_tests_properties(${test}OnSoftpipe PROPERTIES TIMEOUT 900 COST 100)
endforeach()

# The scenarios on X11 (and Wayland). softpipe has none: the fountain barely rises at its frame rate, and its
# GL tests read the picture back instead (ParticleSystemGLTest draws it at one tick per frame).
orvanel_scenario(e2e_driver_zink 480 x11 ${orvanel} start_close + keys)
set_property(TEST e2e_driver_zink APPEND PROPERTY ENVIRONMENT ${ORVANEL_ZINK_DRIVER})
# zink on lavapipe draws right (its GL tests read the results back) but what it presents never
# reaches the screen of Xvfb or of sway's headless output, on Mesa 22 and 25 alike: the window
# stays black (docs/drivers.md). The scenario is kept, to say so, and to run where that changes.
set_property(TEST e2e_driver_zink APPEND PROPERTY ENVIRONMENT
             "E2E_NOT_APPLICABLE=zink on lavapipe draws but shows nothing on Xvfb (docs/drivers.md), its GL tests ran")
orvanel_scenario(e2e_driver_es_only 480 x11 ${orvanel} start_close + keys)
set_property(TEST e2e_driver_es_only APPEND PROPERTY ENVIRONMENT ${ORVANEL_ES_ONLY_DRIVER})
# The same through EGL, as GLFW makes Wayland contexts: the ES-only EGL offers no desktop API.
orvanel_scenario(wayland_driver_es_only 480 sway ${orvanel} start_close + keys)
set_property(TEST wayland_driver_es_only APPEND PROPERTY ENVIRONMENT ${ORVANEL_ES_ONLY_DRIVER})
# An ES-only driver whose ES is below 3.0 too: no context at all can run the fountain.
orvanel_scenario(e2e_driver_es_only_below_es_3 90 x11 ${orvanel} failure no_context_at_all)
set_property(TEST e2e_driver_es_only_below_es_3 APPEND PROPERTY ENVIRONMENT
             ${ORVANEL_ES_ONLY_DRIVER})
