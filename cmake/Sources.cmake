# The program's sources, relative to the source folder: every file each target compiles, in one
# list per target. The few files that differ between them are the platform's: the window side
# (app/WindowPlatform*.cpp), the entry (main or the browser's), the ES passes where the target
# can fall back to them, where the resources are read from and how pictures are decoded. Read by
# CMakeLists.txt (Linux, Windows), web/CMakeLists.txt (the browser) and, run as a script, by the
# Windows compile check (tests/windows/compile.sh); that half is at the bottom.

# The desktop program on Linux: OpenGL 4.0, or where that falls short OpenGL ES 3.0, through
# GLEW; the resources in a table generated into the executable; FreeImage for the pictures.
set(ORVANEL_LINUX_SOURCES
    app/Application.cpp
    app/CommandLine.cpp
    app/ContextChoice.cpp
    app/GLFWSession.cpp
    app/GLVersion.cpp
    app/OpenGLSupport.cpp
    app/WindowCloser.cpp
    app/WindowPlatformDesktop.cpp
    app/main.cpp
    camera/FlyCamera.cpp
    render/GLPlatform.cpp
    render/GLPlatformDesktop.cpp
    render/GLPlatformES.cpp
    render/ParticleSystem.cpp
    render/Resource.cpp
    render/Scene.cpp
    render/ShaderProgram.cpp
    render/SpritePictureFreeImage.cpp)

# The desktop program on Windows: OpenGL 4.0 only, so no ES passes; the resources in the
# executable's own resource section (resources/orvanel.rc).
set(ORVANEL_WINDOWS_SOURCES
    app/Application.cpp
    app/CommandLine.cpp
    app/ContextChoice.cpp
    app/GLFWSession.cpp
    app/GLVersion.cpp
    app/OpenGLSupport.cpp
    app/WindowCloser.cpp
    app/WindowPlatformDesktop.cpp
    app/main.cpp
    camera/FlyCamera.cpp
    render/GLPlatform.cpp
    render/GLPlatformDesktop.cpp
    render/ParticleSystem.cpp
    render/ResourceWin32.cpp
    render/Scene.cpp
    render/ShaderProgram.cpp
    render/SpritePictureFreeImage.cpp)

# The browser build: WebGL2 on the page's canvas, the frame run from the browser's animation
# frames, the ES passes, the resources in the generated table, stb_image for the pictures.
set(ORVANEL_WEB_SOURCES
    app/Application.cpp
    app/ContextChoice.cpp
    app/GLFWSession.cpp
    app/GLVersion.cpp
    app/WebMain.cpp
    app/WindowCloser.cpp
    app/WindowPlatformWeb.cpp
    camera/FlyCamera.cpp
    render/GLPlatform.cpp
    render/GLPlatformES.cpp
    render/ParticleSystem.cpp
    render/Resource.cpp
    render/Scene.cpp
    render/ShaderProgram.cpp
    render/SpritePictureStb.cpp)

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
