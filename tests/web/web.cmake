# The browser build in three browser engines: WebSiteBuild builds the site with scripts/web.sh (its
# own emscripten build tree, build-web/); the browser runs drive it through the same tests
# (site_test.py under pytest), each through its engine's driver, one ctest test per run of
# tests/e2e/matrix.py's WEB_ROWS. Included by tests/CMakeLists.txt; nothing of it is built with
# this tree's compiler or sanitizers.
if(NOT WIN32)
    add_test(NAME WebSiteBuild COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/web.sh --build-only)
    # Started early under ctest -j (COST): the three engines' runs, which wait for it, are the
    # longest stretch of the e2e lock.
    set_tests_properties(WebSiteBuild PROPERTIES TIMEOUT 1800 FIXTURES_SETUP web_site COST 900)

    set(web_dir ${CMAKE_CURRENT_LIST_DIR})
    orvanel_matrix_lines(matrix_lines)
    # The browsers draw WebGL on the CPU: each run takes the e2e lock, like the other
    # picture-timed tests. WebKit's MiniBrowser opens a window on the X display the suite runs
    # under. A line "web|NAME|TIMEOUT|ENGINE|TESTS|ENV" (matrix.py's cmake_lines).
    foreach(line IN LISTS matrix_lines)
        if(NOT line MATCHES "^web\\|")
            continue()
        endif()
        string(REPLACE "|" ";" fields "${line}")
        list(GET fields 1 name)
        list(GET fields 2 timeout)
        list(GET fields 3 engine)
        list(GET fields 4 tests)
        list(GET fields 5 env)
        set(selected ${web_dir})
        if(NOT tests STREQUAL "-")
            string(REPLACE "," ";" tests "${tests}")
            list(TRANSFORM tests PREPEND ${web_dir}/site_test.py::)
            set(selected ${tests})
        endif()
        add_test(NAME ${name}
                 COMMAND ${ORVANEL_PYTHON} -m pytest -c ${web_dir}/pytest.ini ${selected}
                         --engine ${engine} --site ${PROJECT_SOURCE_DIR}/build-web/site
                 WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})  # tests.web and tests.e2e from here
        set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} FIXTURES_REQUIRED web_site
                             RESOURCE_LOCK orvanel_e2e ENVIRONMENT E2E_NAME=${name})
        if(NOT env STREQUAL "-")
            string(REPLACE "," ";" env "${env}")
            set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${env})
        endif()
    endforeach()
endif()
