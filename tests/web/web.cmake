# The browser build in three browser engines: WebSiteBuild builds the site with scripts/web.sh (its
# own emscripten build tree, build-web/); the browser runs drive it through the same tests
# (site_test.py under pytest), each through its engine's driver, one ctest test per run of
# tests/e2e/matrix.py's WEB_ROWS, labelled web and its engine. Included by tests/CMakeLists.txt;
# nothing of it is built with this tree's compiler or sanitizers.
if(NOT WIN32)
    add_test(NAME WebSiteBuild COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/web.sh --build-only)
    # Started early under ctest -j (COST): the three engines' runs, which wait for it, are the
    # longest stretch of the e2e lock.
    set_tests_properties(WebSiteBuild PROPERTIES TIMEOUT 1800 FIXTURES_SETUP web_site COST 900
                         LABELS web)

    # The browsers draw WebGL on the CPU: each run takes the e2e lock, like the other
    # picture-timed tests. WebKit's MiniBrowser opens a window on the X display the suite runs
    # under. The runs are the table's "web_rows" (matrix.cmake reads it).
    orvanel_matrix_range(web_rows web_rows)
    foreach(i IN LISTS web_rows)
        foreach(field IN ITEMS name timeout engine)
            orvanel_matrix_get(${field} web_rows ${i} ${field})
        endforeach()
        foreach(field IN ITEMS tests env labels)
            orvanel_matrix_list(${field} web_rows ${i} ${field})
        endforeach()
        set(selected tests/web)  # the Python runs from the checkout: tests.web, tests.e2e
        if(tests)
            list(TRANSFORM tests PREPEND tests/web/site_test.py::)
            set(selected ${tests})
        endif()
        set(environment E2E_NAME=${name} ${env})
        add_test(NAME ${name}
                 COMMAND ${ORVANEL_PYTHON} -m pytest -c tests/web/pytest.ini ${selected}
                         --engine ${engine} --site ${PROJECT_SOURCE_DIR}/build-web/site
                 WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
        set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} FIXTURES_REQUIRED web_site
                             RESOURCE_LOCK orvanel_e2e ENVIRONMENT "${environment}"
                             LABELS "${labels}")
    endforeach()
endif()
