# The real executable natively on Wayland: the end-to-end scenarios on the compositor backends
# (sway on its headless backend; GNOME's mutter, KDE's kwin, and weston without an input seat),
# each run with a compositor of its own and no GPU. Included by tests/CMakeLists.txt after
# e2e/e2e.cmake. Where the GLFW that orvanel loads has no Wayland platform, the runs say why and
# end with status 77, which ctest reports as skipped.
set(WAYLAND_DIR ${CMAKE_CURRENT_LIST_DIR})

orvanel_scenario(wayland_start_and_close 120 sway ${orvanel} start_close)
orvanel_scenario(wayland_start_and_close_with_display 120 sway ${orvanel} start_close)
set_property(TEST wayland_start_and_close_with_display APPEND PROPERTY ENVIRONMENT
             ORVANEL_SWAY_WITH_X11=1)
# The time limits leave room for the sanitizer build, whose window appears only after about 10 s.
orvanel_scenario(wayland_fullscreen_and_resize 600 sway ${orvanel} fullscreen + scaled_output)
orvanel_scenario(wayland_camera_keys 480 sway ${orvanel} keys)
orvanel_scenario(wayland_lost_display 120 sway ${orvanel} lost_display)
# The fallback to OpenGL ES 3.0 through EGL, as GLFW creates Wayland contexts.
orvanel_scenario(wayland_es_fallback_pi_like 240 sway ${orvanel} start_close + keys)
set_property(TEST wayland_es_fallback_pi_like APPEND PROPERTY ENVIRONMENT ${ORVANEL_PI_LIKE_DRIVER})
# The compositor killed at points inside the frame: in start-up once the window exists, in the
# first event rounds and swaps (the first shows the window), in a later round and swap, and
# before an event round whose first meeting with the dead compositor is its flush, a write.
if(ORVANEL_GLFW_WAYLAND)
    add_library(orvanel_compositor_killer MODULE ${WAYLAND_DIR}/CompositorKiller.cpp)
    target_link_libraries(orvanel_compositor_killer PRIVATE glfw ${CMAKE_DL_LIBS}
                          PkgConfig::WAYLAND_CLIENT)
    set(killer $<TARGET_FILE:orvanel_compositor_killer>)
else()
    set(killer none)  # a GLFW without Wayland: the run says so and is skipped
endif()
orvanel_scenario(wayland_lost_display_in_frame 420 sway ${orvanel} lost_display_in_frame
                 ${killer} window events:1 swap:1 events:2 swap:2 events:12 swap:12 write:3
                 write:12)
# A compositor without an input seat.
orvanel_scenario(wayland_no_seat 90 weston ${orvanel} failure no_seat)
# GNOME's and KDE's compositors, each in a D-Bus session of its own.
orvanel_scenario(wayland_gnome 480 mutter ${orvanel} start_close + lost_display)
orvanel_scenario(wayland_kde 480 kwin ${orvanel} start_close + lost_display)
