# The program's sources, listed once, relative to the source folder: what every build compiles,
# and per target the few files that stand for its platform. Read by CMakeLists.txt (the desktop
# libraries), web/CMakeLists.txt (the browser) and, run as a script, by the Windows compile check
# (tests/windows/compile.sh); that half is at the bottom.

# The camera: pure math, in every build.
set(ORVANEL_CAMERA_SOURCES camera/FlyCamera.cpp)

# The frame loop with what owns GLFW and the window, and the render code, the same in every build.
set(ORVANEL_SHARED_SOURCES
    app/Application.cpp
    app/GLFWSession.cpp
    app/WindowCloser.cpp
    render/ParticleSystem.cpp
    render/Scene.cpp
    render/ShaderProgram.cpp)

# The desktop program, on every operating system: desktop OpenGL through GLEW, the window tied to
# its desktop entry, FreeImage for the pictures. The choice of the context is a library of its own
# (orvanel_opengl_support) so the tests' windows link it alone; main is the executable's.
set(ORVANEL_OPENGL_SUPPORT_SOURCES
    app/ContextChoice.cpp
    app/GLVersion.cpp
    app/OpenGLSupport.cpp
    render/GLPlatform.cpp
    render/GLPlatformDesktop.cpp)
# The window platform's second context (app/WindowPlatform.h), beside the choice that tries it:
# where 4.0 falls short, Linux falls back to an OpenGL ES 3.0 context and its passes; Windows keeps
# the 4.0 path only. The browser's platform file answers for itself: it has no other context.
set(ORVANEL_ES_FALLBACK_SOURCES
    app/WindowPlatformESFallback.cpp
    render/GLPlatformES.cpp)
set(ORVANEL_NO_FALLBACK_SOURCES app/WindowPlatformNoFallback.cpp)
set(ORVANEL_MAIN_SOURCES app/main.cpp)
set(ORVANEL_DESKTOP_SOURCES
    app/CommandLine.cpp
    app/WindowIdentity.cpp
    app/WindowPlatformDesktop.cpp
    app/WindowPlatformGLFW.cpp
    render/GLPlatformMapped.cpp
    render/SpritePictureFreeImage.cpp)
# The Wayland session's checks where GLFW speaks Wayland (CMakeLists.txt decides), and their
# stand-in where it does not.
set(ORVANEL_WAYLAND_SOURCES app/WaylandSession.cpp)
set(ORVANEL_NO_WAYLAND_SOURCES app/WaylandSessionNone.cpp)
# Where the desktop program finds its resources and shows a start-up failure besides standard
# error: on Windows the executable's own resource section and a message box when it owns its
# console alone; elsewhere the generated table and nothing more.
set(ORVANEL_DESKTOP_WINDOWS_SOURCES
    app/FailureNoticeWin32.cpp
    render/ResourceWin32.cpp)
set(ORVANEL_DESKTOP_OTHER_SOURCES
    app/FailureNotice.cpp
    render/Resource.cpp)

# The browser build (with the shared sources and the camera): the page's canvas, the browser's
# frame, the ES passes with WebGL2's buffer edit, stb for the pictures.
set(ORVANEL_WEB_SOURCES
    app/ContextChoice.cpp
    app/GLVersion.cpp
    app/WebMain.cpp
    app/WindowPlatformBare.cpp
    app/WindowPlatformWeb.cpp
    render/GLPlatform.cpp
    render/GLPlatformES.cpp
    render/GLPlatformWebGL.cpp
    render/Resource.cpp
    render/SpritePictureStb.cpp)

# Everything a Windows build of the program compiles, for the compile check.
set(ORVANEL_WINDOWS_SOURCES
    ${ORVANEL_CAMERA_SOURCES}
    ${ORVANEL_OPENGL_SUPPORT_SOURCES}
    ${ORVANEL_NO_FALLBACK_SOURCES}
    ${ORVANEL_SHARED_SOURCES}
    ${ORVANEL_DESKTOP_SOURCES}
    ${ORVANEL_NO_WAYLAND_SOURCES}
    ${ORVANEL_DESKTOP_WINDOWS_SOURCES}
    ${ORVANEL_MAIN_SOURCES})

# Script mode: cmake -DLIST=WINDOWS -DOUTPUT=FILE -P Sources.cmake writes ORVANEL_<LIST>_SOURCES
# to FILE, one path a line.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED LIST OR NOT DEFINED OUTPUT OR NOT DEFINED ORVANEL_${LIST}_SOURCES)
        message(FATAL_ERROR "usage: cmake -DLIST=NAME -DOUTPUT=FILE -P Sources.cmake, where "
                            "ORVANEL_NAME_SOURCES is one of the lists above")
    endif()
    list(JOIN ORVANEL_${LIST}_SOURCES "\n" lines)
    file(WRITE "${OUTPUT}" "${lines}\n")
endif()
