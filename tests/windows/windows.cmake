# The Windows build, checked on Linux: the program's sources compiled with mingw-w64 against the
# four libraries' headers (compile.sh), and the resource path cross-compiled and run under wine
# (check.sh). Included by tests/CMakeLists.txt. A missing cross compiler or wine fails the tests:
# the test command installs them.
if(NOT CMAKE_HOST_WIN32)  # both drive a Linux cross toolchain
    add_test(NAME WindowsCompileCheck
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/compile.sh
                     ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/windows-compile)
    add_test(NAME WindowsResourceCheck
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check.sh
                     ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/windows)
    set_tests_properties(WindowsCompileCheck PROPERTIES TIMEOUT 300)
    set_tests_properties(WindowsResourceCheck PROPERTIES TIMEOUT 300)
endif()
