# The render code built for OpenGL ES 3.0 against the system's libGLESv2, as the library
# orvanel_render_es. The ES GL tests run it on a native ES context (GLFW through EGL on Mesa), with
# the same cases and CPU reference as the desktop passes; the browser build (web/CMakeLists.txt)
# compiles the same files with emscripten. Included by CMakeLists.txt when the tests are built.
find_path(GLES3_INCLUDE_DIR GLES3/gl3.h)
find_library(GLESV2_LIBRARY GLESv2)
find_path(STB_INCLUDE_DIR stb/stb_image.h)
if(NOT GLES3_INCLUDE_DIR OR NOT GLESV2_LIBRARY OR NOT STB_INCLUDE_DIR)
    message(FATAL_ERROR "the ES GL tests need GLES3/gl3.h and libGLESv2 (libgles-dev) and "
                        "stb/stb_image.h (libstb-dev): scripts/setup.sh installs them")
endif()

# With the Application on a native window (WindowPlatformES.cpp asks GLFW for an ES 3.0 context
# through EGL), since the GL tests end their frames through it.
add_library(orvanel_render_es STATIC ${ORVANEL_SHARED_SOURCES} ${ORVANEL_ES_SOURCES})
target_compile_definitions(orvanel_render_es PUBLIC ORVANEL_GLES GLFW_INCLUDE_NONE)
target_include_directories(orvanel_render_es PUBLIC ${PROJECT_SOURCE_DIR})
target_include_directories(orvanel_render_es SYSTEM PUBLIC ${GLES3_INCLUDE_DIR} ${STB_INCLUDE_DIR})
target_link_libraries(orvanel_render_es PUBLIC orvanel_camera glfw glm::glm ${GLESV2_LIBRARY})
