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
orvanel_wayland(no_seat 90 no_seat.sh $<TARGET_FILE:orvanel>)
# GNOME's and KDE's compositors, each in a D-Bus session of its own.
orvanel_wayland(gnome 480 gnome.sh $<TARGET_FILE:orvanel>)
orvanel_wayland(kde 480 kde.sh $<TARGET_FILE:orvanel>)
