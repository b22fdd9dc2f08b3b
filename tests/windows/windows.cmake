# The Windows build, checked on Linux: the program's sources compiled with mingw-w64 against the
# four libraries' headers (compile.sh), the resource path cross-compiled and run under wine
# (check.sh), and the release zip built and run under wine as a Windows user runs it
# (wine-run.sh). Included by tests/CMakeLists.txt. A missing cross compiler or wine fails the
# tests: the test command installs them. The release test says why and ends as skipped (77) where
# CI leaves it out (ORVANEL_SKIP_WINDOWS_RELEASE).
if(NOT CMAKE_HOST_WIN32)  # all three drive a Linux cross toolchain
    add_test(NAME WindowsCompileCheck
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/compile.sh
                     ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/windows-compile)
    add_test(NAME WindowsResourceCheck
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check.sh
                     ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/windows)
    # Its first run builds the libraries from Debian's sources for several minutes; it reads
    # pictures timed by llvmpipe, so it takes the end-to-end tests' lock.
    add_test(NAME WindowsReleaseUnderWine
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh
                     ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/windows-release)
    set_tests_properties(WindowsCompileCheck PROPERTIES TIMEOUT 300)
    set_tests_properties(WindowsResourceCheck PROPERTIES TIMEOUT 300)
    set_tests_properties(WindowsReleaseUnderWine PROPERTIES TIMEOUT 1800 SKIP_RETURN_CODE 77
                         RESOURCE_LOCK orvanel_e2e)
endif()
