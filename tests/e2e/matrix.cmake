# Reads the one table of the end-to-end tests, matrix.py, when CMake configures (and again
# whenever the table changes), as the JSON object `python3 -m tests.e2e.matrix json` prints, and
# registers from it the end-to-end runs and the GL tests under each driver profile, each with the
# labels the table gives it. Included by tests/CMakeLists.txt before the groups; it calls
# orvanel_matrix_tests() after them, so the targets the rows name exist.
set(E2E_MATRIX ${CMAKE_CURRENT_LIST_DIR}/matrix.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${E2E_MATRIX})

# ORVANEL_MATRIX: the table as JSON (web.cmake reads the browser's runs from it too).
execute_process(COMMAND ${ORVANEL_PYTHON} -m tests.e2e.matrix json
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE ORVANEL_MATRIX RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "python3 -m tests.e2e.matrix json ended with ${status}")
endif()

# orvanel_matrix_get(VAR KEY...): the table's value at KEY... (string(JSON GET): a list of the
# table as JSON, a number or string as it is, null as "").
function(orvanel_matrix_get var)
    string(JSON value GET "${ORVANEL_MATRIX}" ${ARGN})
    set(${var} "${value}" PARENT_SCOPE)
endfunction()

# orvanel_matrix_range(VAR KEY...): the indexes of the JSON list at KEY..., for
# foreach(... IN LISTS).
function(orvanel_matrix_range var)
    string(JSON count LENGTH "${ORVANEL_MATRIX}" ${ARGN})
    set(indexes)
    if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            list(APPEND indexes ${i})
        endforeach()
    endif()
    set(${var} "${indexes}" PARENT_SCOPE)
endfunction()

# orvanel_matrix_list(VAR KEY...): the JSON list at KEY..., of strings, as a CMake list.
function(orvanel_matrix_list var)
    orvanel_matrix_range(indexes ${ARGN})
    set(items)
    foreach(i IN LISTS indexes)
        string(JSON item GET "${ORVANEL_MATRIX}" ${ARGN} ${i})
        list(APPEND items "${item}")
    endforeach()
    set(${var} "${items}" PARENT_SCOPE)
endfunction()

# orvanel_matrix_tests(): a test for each row this platform runs and each GL test under each
# driver profile. The package rows are scripts/package-test.sh's; the Windows rows drive a Linux
# cross toolchain and wine; the driver profiles are Linux's.
function(orvanel_matrix_tests)
    orvanel_matrix_range(rows rows)
    foreach(i IN LISTS rows)
        orvanel_matrix_get(group rows ${i} group)
        if((group STREQUAL package) OR (group STREQUAL windows AND CMAKE_HOST_WIN32)
           OR (group STREQUAL drivers AND WIN32))
            continue()
        endif()
        _orvanel_matrix_row(${i})
    endforeach()
    if(NOT WIN32)
        orvanel_matrix_list(gl_tests gl_tests)
        orvanel_matrix_range(profiles gl_profiles)
        foreach(i IN LISTS profiles)
            _orvanel_matrix_gl_profile("${gl_tests}" ${i})
        endforeach()
    endif()
endfunction()

# _orvanel_matrix_row(INDEX): the test of row INDEX runs it with run.py on its target's file (the
# Windows release: its work folder), each of its files passed as --file TARGET=PATH, or
# TARGET=none where this build has no such target (the compositor killer needs GLFW's Wayland;
# the scenario then says why it cannot run). Each run starts its own session, but the runs share
# the cores and the pictures are timed by what llvmpipe draws, so they take one lock. A run that
# cannot take place here ends with 77, which ctest reports as skipped.
function(_orvanel_matrix_row i)
    foreach(field IN ITEMS name timeout target profile fixture)
        orvanel_matrix_get(${field} rows ${i} ${field})
    endforeach()
    orvanel_matrix_list(files rows ${i} files)
    orvanel_matrix_list(labels rows ${i} labels)
    if(target STREQUAL windows_release)
        set(target_path ${ORVANEL_WINDOWS_RELEASE_WORK})
    else()
        set(target_path $<TARGET_FILE:${target}>)
    endif()
    set(file_options)
    foreach(file IN LISTS files)
        if(TARGET ${file})
            list(APPEND file_options --file ${file}=$<TARGET_FILE:${file}>)
        else()
            list(APPEND file_options --file ${file}=none)
        endif()
    endforeach()
    _orvanel_matrix_profile(driver "${profile}")
    set(environment E2E_NAME=${name} ${driver})
    add_test(NAME ${name} COMMAND ${ORVANEL_PYTHON} -m tests.e2e.run ${name} ${target_path}
                                  ${file_options}
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} RESOURCE_LOCK orvanel_e2e
                         SKIP_RETURN_CODE 77 ENVIRONMENT "${environment}"
                         LABELS "${labels}")
    if(fixture)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${fixture})
    endif()
endfunction()

# _orvanel_matrix_gl_profile(TESTS INDEX): each GL test of TESTS once more as NAMEOnSUFFIX under
# the profile, where the program must choose its path (desktop or es): the tests' window stops at
# once when it chose the other.
function(_orvanel_matrix_gl_profile tests i)
    foreach(field IN ITEMS suffix path profile timeout)
        orvanel_matrix_get(${field} gl_profiles ${i} ${field})
    endforeach()
    orvanel_matrix_list(labels gl_profiles ${i} labels)
    _orvanel_matrix_profile(environment ${profile})
    if(path STREQUAL es)
        list(APPEND environment ORVANEL_TEST_ON_ES=1)
    endif()
    foreach(test IN LISTS tests)
        add_test(NAME ${test}On${suffix} COMMAND ${test})
        set_tests_properties(${test}On${suffix} PROPERTIES ENVIRONMENT "${environment}"
                             LABELS "${labels}")
        if(timeout)
            # A profile with a time limit of its own is slow (softpipe: minutes a test): its
            # tests start early under ctest -j (COST).
            set_tests_properties(${test}On${suffix} PROPERTIES TIMEOUT ${timeout} COST 100)
        endif()
    endforeach()
endfunction()

# _orvanel_matrix_profile(VAR PROFILE): the driver profile's environment as drivers.cmake read
# it from PROFILE.env (ORVANEL_<PROFILE>_DRIVER), empty for none, llvmpipe as it is.
function(_orvanel_matrix_profile var profile)
    set(${var} "" PARENT_SCOPE)
    if(profile)
        string(TOUPPER "ORVANEL_${profile}_DRIVER" profile_variable)
        string(REPLACE "-" "_" profile_variable "${profile_variable}")
        if(NOT DEFINED ${profile_variable})
            message(FATAL_ERROR "matrix.py names the driver profile ${profile}, which "
                                "drivers.cmake does not read")
        endif()
        set(${var} "${${profile_variable}}" PARENT_SCOPE)
    endif()
endfunction()
