# Reads the one table of the end-to-end tests, matrix.py, when CMake configures (and again
# whenever the table changes), and registers from it the end-to-end runs and the GL tests under
# each driver profile. Included by tests/CMakeLists.txt before the groups; it calls
# orvanel_matrix_tests() after them, so the targets the rows name exist.
set(E2E_MATRIX ${CMAKE_CURRENT_LIST_DIR}/matrix.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${E2E_MATRIX})

# orvanel_matrix_lines(VAR): the lines of `matrix.py cmake`, as a list (web.cmake reads the
# browser's runs from it too).
function(orvanel_matrix_lines var)
    execute_process(COMMAND ${ORVANEL_PYTHON} ${E2E_MATRIX} cmake
                    OUTPUT_VARIABLE output RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${E2E_MATRIX} cmake ended with ${status}")
    endif()
    string(REPLACE "\n" ";" output "${output}")
    set(${var} "${output}" PARENT_SCOPE)
endfunction()

# orvanel_matrix_tests(): a test for each line of `matrix.py cmake` this platform runs. The
# package rows are scripts/package-test.sh's; the Windows rows drive a Linux cross toolchain and
# wine; the driver profiles are Linux's.
function(orvanel_matrix_tests)
    orvanel_matrix_lines(lines)
    set(gl_profiles)
    foreach(line IN LISTS lines)
        string(REPLACE "|" ";" fields "${line}")
        list(GET fields 0 group)
        if((group STREQUAL package) OR (group STREQUAL windows AND CMAKE_HOST_WIN32)
           OR (NOT group MATCHES "^(e2e|wayland|windows)$" AND WIN32))
            continue()
        elseif(group STREQUAL gl)
            list(APPEND gl_profiles "${line}")  # registered once the tests' list is read
        elseif(group STREQUAL gltests)
            list(GET fields 1 gl_tests)
            string(REPLACE "," ";" gl_tests "${gl_tests}")
        elseif(group MATCHES "^(e2e|wayland|windows|drivers)$")
            _orvanel_matrix_row(${fields})
        endif()  # any other line is for another reader of the table
    endforeach()
    foreach(line IN LISTS gl_profiles)
        string(REPLACE "|" ";" fields "${line}")
        _orvanel_matrix_gl_profile("${gl_tests}" ${fields})
    endforeach()
endfunction()

# _orvanel_matrix_row(GROUP NAME TIMEOUT BACKEND TARGET PROFILE FIXTURE FILES): the test NAME runs
# its row with run.py on TARGET's file (the Windows release: its work folder), each of FILES
# passed as --file TARGET=PATH, or TARGET=none where this build has no such target (the
# compositor killer needs GLFW's Wayland; the scenario then says why it cannot run). Each run
# starts its own session, but the runs share the cores and the pictures are timed by what
# llvmpipe draws, so they take one lock. A run that cannot take place here ends with 77, which
# ctest reports as skipped.
function(_orvanel_matrix_row group name timeout backend target profile fixture files)
    if(target STREQUAL windows_release)
        set(target_path ${ORVANEL_WINDOWS_RELEASE_WORK})
    else()
        set(target_path $<TARGET_FILE:${target}>)
    endif()
    set(file_options)
    string(REPLACE "," ";" files "${files}")
    list(REMOVE_ITEM files "-")
    foreach(file IN LISTS files)
        if(TARGET ${file})
            list(APPEND file_options --file ${file}=$<TARGET_FILE:${file}>)
        else()
            list(APPEND file_options --file ${file}=none)
        endif()
    endforeach()
    _orvanel_matrix_profile(driver ${profile})
    set(environment E2E_NAME=${name} ${driver})
    add_test(NAME ${name} COMMAND ${ORVANEL_PYTHON} -m tests.e2e.run ${name} ${target_path}
                                  ${file_options}
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} RESOURCE_LOCK orvanel_e2e
                         SKIP_RETURN_CODE 77 ENVIRONMENT "${environment}")
    if(NOT fixture STREQUAL "-")
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${fixture})
    endif()
endfunction()

# _orvanel_matrix_gl_profile(TESTS gl SUFFIX PATH PROFILE TIMEOUT): each GL test of TESTS once
# more as NAMEOnSUFFIX under the profile, where the program must choose PATH (desktop or es): the
# tests' window stops at once when it chose the other.
function(_orvanel_matrix_gl_profile tests kind suffix path profile timeout)
    _orvanel_matrix_profile(environment ${profile})
    if(path STREQUAL es)
        list(APPEND environment ORVANEL_TEST_ON_ES=1)
    endif()
    foreach(test IN LISTS tests)
        add_test(NAME ${test}On${suffix} COMMAND ${test})
        set_tests_properties(${test}On${suffix} PROPERTIES ENVIRONMENT "${environment}")
        if(NOT timeout STREQUAL "-")
            # A profile with a time limit of its own is slow (softpipe: minutes a test): its
            # tests start early under ctest -j (COST).
            set_tests_properties(${test}On${suffix} PROPERTIES TIMEOUT ${timeout} COST 100)
        endif()
    endforeach()
endfunction()

# _orvanel_matrix_profile(VAR PROFILE): the driver profile's environment as drivers.cmake read
# it from PROFILE.env (ORVANEL_<PROFILE>_DRIVER), empty for "-", llvmpipe as it is.
function(_orvanel_matrix_profile var profile)
    set(${var} "" PARENT_SCOPE)
    if(NOT profile STREQUAL "-")
        string(TOUPPER "ORVANEL_${profile}_DRIVER" profile_variable)
        string(REPLACE "-" "_" profile_variable "${profile_variable}")
        if(NOT DEFINED ${profile_variable})
            message(FATAL_ERROR "matrix.py names the driver profile ${profile}, which "
                                "drivers.cmake does not read")
        endif()
        set(${var} "${${profile_variable}}" PARENT_SCOPE)
    endif()
endfunction()
