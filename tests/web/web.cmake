# The browser build in headless Chromium: WebSiteBuild builds the site with scripts/web.sh (its
# own emscripten build tree, build-web/), WebSiteChromium drives it (site_test.py). Included by
# tests/CMakeLists.txt; nothing of it is built with this tree's compiler or sanitizers.
if(NOT WIN32)
    add_test(NAME WebSiteBuild COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/web.sh --build-only)
    set_tests_properties(WebSiteBuild PROPERTIES TIMEOUT 1800 FIXTURES_SETUP web_site)
    # Chromium draws WebGL on the CPU: it takes the e2e lock, like the other picture-timed tests.
    add_test(NAME WebSiteChromium
             COMMAND ${ORVANEL_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/site_test.py
                     ${PROJECT_SOURCE_DIR}/build-web/site)
    set_tests_properties(WebSiteChromium PROPERTIES TIMEOUT 900 FIXTURES_REQUIRED web_site
                         RESOURCE_LOCK orvanel_e2e)
endif()
