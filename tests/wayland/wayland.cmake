# The real executable natively on Wayland: each script starts its own compositor with no GPU
# (mostly sway on its headless backend; also GNOME's mutter, KDE's kwin, and weston without an
# input seat), types keys into it and measures its pictures like the X11 end-to-end tests.
# Included by tests/CMakeLists.txt. Where the GLFW that orvanel loads has no Wayland platform, the
# scripts print why and end with status 77, which ctest reports as skipped.
set(WAYLAND_DIR ${CMAKE_CURRENT_LIST_DIR})

# They share the lock of the X11 end-to-end tests: the picture-timed ones run one at a time. The
# time limits leave room for the sanitizer build, whose window appears only after about 10 s.
function(orvanel_wayland name timeout script)
    add_test(NAME wayland_${name} COMMAND bash ${WAYLAND_DIR}/${script} ${ARGN})
    set_tests_properties(wayland_${name} PROPERTIES TIMEOUT ${timeout} RESOURCE_LOCK orvanel_e2e
                         SKIP_RETURN_CODE 77)
endfunction()

orvanel_wayland(start_and_close 120 start_close.sh $<TARGET_FILE:orvanel>)
orvanel_wayland(start_and_close_with_display 120 start_close.sh $<TARGET_FILE:orvanel> x11-too)
orvanel_wayland(fullscreen_and_resize 600 fullscreen.sh $<TARGET_FILE:orvanel>)
orvanel_wayland(camera_keys 480 keys.sh $<TARGET_FILE:orvanel>)
orvanel_wayland(lost_display 120 lost_display.sh $<TARGET_FILE:orvanel>)
# The compositor killed at points inside the frame: in start-up once the window exists, in the
# first event rounds and swaps (the first shows the window), and in a later round and swap.
if(TARGET PkgConfig::WAYLAND_CLIENT)
    add_library(orvanel_compositor_killer MODULE ${WAYLAND_DIR}/CompositorKiller.cpp)
    target_link_libraries(orvanel_compositor_killer PRIVATE glfw ${CMAKE_DL_LIBS}
                          PkgConfig::WAYLAND_CLIENT)
    set(killer $<TARGET_FILE:orvanel_compositor_killer>)
else()
    set(killer none)  # a GLFW without Wayland: the script says so and is skipped
endif()
orvanel_wayland(lost_display_in_frame 300 lost_display.sh $<TARGET_FILE:orvanel> ${killer}
                window events:1 swap:1 events:2 swap:2 events:12 swap:12)
# GNOME's and KDE's compositors, each in a D-Bus session of its own.
orvanel_wayland(gnome 480 gnome.sh $<TARGET_FILE:orvanel>)
orvanel_wayland(kde 480 kde.sh $<TARGET_FILE:orvanel>)
