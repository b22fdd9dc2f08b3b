# The real executable driven as a person would use it: the scenarios (scenarios/) on the X11
# backend and without a display, including the runs that must fail cleanly; and the checks of
# the Python modules every end-to-end group shares. Included by tests/CMakeLists.txt; the Wayland
# and Windows groups register their backends' runs with the same function.

set(E2E_DIR ${CMAKE_CURRENT_LIST_DIR})
set(E2E_RESOURCES ${E2E_DIR}/resources)
set(SHIPPED ${PROJECT_SOURCE_DIR}/resources)

# orvanel_variant(NAME VERTEX FRAGMENT SPRITE [ICON]): the program itself, built with other
# resources; the shipped icon unless ICON is given.
function(orvanel_variant name vertex fragment sprite)
    set(icon ${SHIPPED}/icon.png)
    if(ARGC GREATER 4)
        set(icon ${ARGV4})
    endif()
    add_executable(${name} ${PROJECT_SOURCE_DIR}/${ORVANEL_MAIN_SOURCES})
    orvanel_embed_resources(${name}
        SHADER ${ORVANEL_RESOURCE_VERTEX_SHADER} ${vertex}
        SHADER ${ORVANEL_RESOURCE_FRAGMENT_SHADER} ${fragment}
        IMAGE ${ORVANEL_RESOURCE_SPRITE} ${sprite}
        IMAGE ${ORVANEL_RESOURCE_ICON} ${icon})
    target_link_libraries(${name} PRIVATE orvanel_core)
endfunction()

# A vertex shader without the captured outputs: compiles, does not link.
orvanel_variant(orvanel_badlink ${E2E_RESOURCES}/no_captured_outputs.vert
                ${SHIPPED}/particle.frag ${SHIPPED}/sprite.png)
# A vertex shader that does not compile: the program links without it and fails.
orvanel_variant(orvanel_badcompile ${E2E_RESOURCES}/syntax_error.vert
                ${SHIPPED}/particle.frag ${SHIPPED}/sprite.png)
# A PNG cut off inside its image data: recognised, not decodable.
orvanel_variant(orvanel_badsprite ${SHIPPED}/particle.vert ${SHIPPED}/particle.frag
                ${E2E_RESOURCES}/truncated.png)
# A line of text: no picture format at all.
orvanel_variant(orvanel_textsprite ${SHIPPED}/particle.vert ${SHIPPED}/particle.frag
                ${E2E_RESOURCES}/not_a_picture.txt)
# The same cut-off PNG as the window icon.
orvanel_variant(orvanel_badicon ${SHIPPED}/particle.vert ${SHIPPED}/particle.frag
                ${SHIPPED}/sprite.png ${E2E_RESOURCES}/truncated.png)

# orvanel_scenario(NAME TIMEOUT BACKEND TARGET SCENARIO [ARG...] [+ SCENARIO ...]): the test
# NAME runs the scenarios on one session backend (run.sh). Each run starts its own session, so
# the tests share no server; they do share two cores, and the ones that read the picture are
# timed by what llvmpipe draws, so they run one at a time. Their limits are for a machine under
# load (scripts/stress-e2e.sh), several times an idle run. A scenario the backend cannot run here
# says why and ends with 77, which ctest reports as skipped.
function(orvanel_scenario name timeout backend target)
    add_test(NAME ${name} COMMAND bash ${E2E_DIR}/run.sh ${backend} ${target} ${ARGN})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} RESOURCE_LOCK orvanel_e2e
                         SKIP_RETURN_CODE 77 ENVIRONMENT E2E_NAME=${name})
endfunction()

set(orvanel $<TARGET_FILE:orvanel>)
orvanel_scenario(e2e_start_and_close 120 x11 ${orvanel} start_close)
orvanel_scenario(e2e_fullscreen_and_resize 240 x11 ${orvanel} fullscreen)
orvanel_scenario(e2e_camera_keys_and_mouse 360 x11 ${orvanel} keys)
orvanel_scenario(e2e_lost_display 120 x11 ${orvanel} lost_display)

# Below OpenGL 4.0 the program falls back to OpenGL ES 3.0: the same scenarios on llvmpipe limited
# like a Raspberry Pi 4's driver (GL 3.1, ES 3.1) and like an older PC's (GL 3.3, ES 3.0), both
# without what 4.0 brings (tests/drivers/). Wayland's run goes through EGL (wayland.cmake).
orvanel_scenario(e2e_es_fallback_pi_like 480 x11 ${orvanel} start_close + keys + fullscreen)
orvanel_scenario(e2e_es_fallback_older_pc 480 x11 ${orvanel} start_close + keys + fullscreen)
set_property(TEST e2e_es_fallback_pi_like APPEND PROPERTY ENVIRONMENT ${ORVANEL_PI_LIKE_DRIVER})
set_property(TEST e2e_es_fallback_older_pc APPEND PROPERTY ENVIRONMENT ${ORVANEL_OLDER_PC_DRIVER})

# Starts that must end at once with status 1 and one line (scenarios/failure.sh has the cases).
orvanel_scenario(e2e_fails_without_display 60 none ${orvanel} failure no_display)
orvanel_scenario(e2e_fails_without_opengl_es_3 90 x11 ${orvanel} failure no_opengl_es_3)
orvanel_scenario(e2e_fails_on_link_error 90 x11 $<TARGET_FILE:orvanel_badlink> failure link_error)
orvanel_scenario(e2e_fails_on_compile_error 90 x11 $<TARGET_FILE:orvanel_badcompile>
                 failure compile_error)
orvanel_scenario(e2e_fails_on_truncated_sprite 90 x11 $<TARGET_FILE:orvanel_badsprite>
                 failure truncated_sprite)
orvanel_scenario(e2e_fails_on_text_sprite 90 x11 $<TARGET_FILE:orvanel_textsprite>
                 failure text_sprite)
orvanel_scenario(e2e_fails_on_truncated_icon 90 x11 $<TARGET_FILE:orvanel_badicon>
                 failure truncated_icon)

# The screenshots' reader, measurement and settle rule (screenshot.py), on small hand-made
# pictures and shots: a pure test, no display.
add_test(NAME PictureModelTest COMMAND ${ORVANEL_PYTHON} -m unittest -v screenshot_test
         WORKING_DIRECTORY ${E2E_DIR})
# The one key table of the Python drivers (keyboard.py): pure, no display.
add_test(NAME KeyTableTest COMMAND ${ORVANEL_PYTHON} -m unittest -v keyboard_test
         WORKING_DIRECTORY ${E2E_DIR})
