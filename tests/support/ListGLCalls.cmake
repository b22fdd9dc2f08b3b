# Lists the OpenGL functions that some sources call, for OpenGLSupportGLTest: run as a script at
# build time by tests/CMakeLists.txt over the core's sources, so a call added there is in the
# list the moment it is compiled.
#
#   cmake -DOUTPUT=FILE -DSOURCES=A^B^... -P ListGLCalls.cmake
#
# FILE gets one line per function, ORVANEL_GL_CALL(glName), sorted and without repeats. A call is
# "gl", an upper-case letter, more name, then "(": GLFW's, GLEW's and GLM's names do not match.
# What only the browser build compiles, from "#ifdef __EMSCRIPTEN__" to the next "#endif", is no
# call of the desktop program's and is left out.
string(REPLACE "^" ";" sources "${SOURCES}")
set(names "")
foreach(source IN LISTS sources)
    file(READ "${source}" text)
    string(FIND "${text}" "#ifdef __EMSCRIPTEN__" begin)
    while(NOT begin EQUAL -1)
        string(SUBSTRING "${text}" ${begin} -1 rest)
        string(FIND "${rest}" "#endif" length)
        if(length EQUAL -1)
            message(FATAL_ERROR "${source}: #ifdef __EMSCRIPTEN__ without its #endif")
        endif()
        string(SUBSTRING "${text}" 0 ${begin} before)
        math(EXPR after "${begin} + ${length}")
        string(SUBSTRING "${text}" ${after} -1 rest)
        set(text "${before}${rest}")
        string(FIND "${text}" "#ifdef __EMSCRIPTEN__" begin)
    endwhile()
    # The character before the name keeps identifiers that merely end in "gl..." out. A space
    # after every "(" leaves that character to a call nested in another call's arguments.
    string(REPLACE "(" "( " text "${text}")
    string(REGEX MATCHALL "[^A-Za-z0-9_]gl[A-Z][A-Za-z0-9_]*[ \t]*\\(" calls "${text}")
    foreach(call IN LISTS calls)
        string(REGEX REPLACE "^.(gl[A-Za-z0-9_]+).*$" "\\1" name "${call}")
        list(APPEND names "${name}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(lines "")
foreach(name IN LISTS names)
    string(APPEND lines "ORVANEL_GL_CALL(${name})\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${lines}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
