# The real executable natively on Wayland: what its runs need beyond the table's rows
# (tests/e2e/matrix.py, registered by tests/e2e/matrix.cmake), the library that kills the
# compositor at a point inside the frame. Included by tests/CMakeLists.txt after e2e/e2e.cmake.
set(WAYLAND_DIR ${CMAKE_CURRENT_LIST_DIR})

# Loaded into the program (LD_PRELOAD) by wayland_lost_display_in_frame. A GLFW without Wayland
# has no such points: without the library the run says so and is skipped.
if(ORVANEL_GLFW_WAYLAND)
    add_library(orvanel_compositor_killer MODULE ${WAYLAND_DIR}/CompositorKiller.cpp)
    target_link_libraries(orvanel_compositor_killer PRIVATE glfw ${CMAKE_DL_LIBS}
                          PkgConfig::WAYLAND_CLIENT)
endif()
