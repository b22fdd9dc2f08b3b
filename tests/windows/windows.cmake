# The Windows build, checked on Linux: the program's sources compiled with mingw-w64 against the
# four libraries' headers (compile.sh), the resource path cross-compiled and run under wine
# (check.sh), the release zip built and checked (release.sh), and run under wine as a Windows
# user runs it (the end-to-end scenarios on the wine backend, rows of tests/e2e/matrix.py that
# tests/e2e/matrix.cmake registers). Included by tests/CMakeLists.txt after e2e/e2e.cmake. A
# missing cross compiler or wine fails the tests: the test command installs them. All are
# labelled windows; the release zip also release, and once with its runs under wine: a CI run
# builds and runs it on one Debian release only.
if(NOT CMAKE_HOST_WIN32)  # all four drive a Linux cross toolchain
    add_test(NAME WindowsCompileCheck
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/compile.sh
                     ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/windows-compile)
    add_test(NAME WindowsResourceCheck
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check.sh
                     ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/windows)
    # The release zip (its first run builds the libraries from Debian's sources for several
    # minutes) in its work folder, where the table's wine rows run the program from it: the
    # fixture windows_release_zip they require.
    set(ORVANEL_WINDOWS_RELEASE_WORK ${CMAKE_CURRENT_BINARY_DIR}/windows-release)
    add_test(NAME WindowsReleaseZip
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/release.sh ${PROJECT_SOURCE_DIR}
                     ${ORVANEL_WINDOWS_RELEASE_WORK})
    set_tests_properties(WindowsCompileCheck WindowsResourceCheck PROPERTIES TIMEOUT 300
                         LABELS windows)
    # Its COST starts it first under ctest -j: it is the longest test, and the wine runs wait for it.
    set_tests_properties(WindowsReleaseZip PROPERTIES TIMEOUT 1500
                         FIXTURES_SETUP windows_release_zip COST 1000 LABELS "windows;release;once")
endif()
