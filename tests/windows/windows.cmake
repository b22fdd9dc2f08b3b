# The Windows resource path (render/ResourceWin32.cpp with resources/orvanel.rc), cross-compiled
# with mingw-w64 and run under wine. Included by tests/CMakeLists.txt; skipped (exit code 77)
# where the cross compiler or wine is missing.
if(NOT CMAKE_HOST_WIN32)  # the check drives a Linux cross toolchain and wine
    add_test(NAME WindowsResourceCheck
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check.sh
                     ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/windows)
    set_tests_properties(WindowsResourceCheck PROPERTIES
        SKIP_RETURN_CODE 77
        TIMEOUT 300)
endif()
