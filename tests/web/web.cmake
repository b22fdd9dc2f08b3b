# The browser build in three browser engines: WebSiteBuild builds the site with scripts/web.sh (its
# own emscripten build tree, build-web/); WebSiteChromium, WebSiteFirefox and WebSiteWebKit drive
# it through the same scenarios (site_test.py), each through its engine's driver. Included by
# tests/CMakeLists.txt; nothing of it is built with this tree's compiler or sanitizers.
if(NOT WIN32)
    add_test(NAME WebSiteBuild COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/web.sh --build-only)
    # Started early under ctest -j (COST): the three engines' runs, which wait for it, are the
    # longest stretch of the e2e lock.
    set_tests_properties(WebSiteBuild PROPERTIES TIMEOUT 1800 FIXTURES_SETUP web_site COST 900)
    # The browsers draw WebGL on the CPU: each takes the e2e lock, like the other picture-timed
    # tests. WebKit's MiniBrowser opens a window on the X display the suite runs under.
    foreach(engine Chromium Firefox WebKit)
        string(TOLOWER ${engine} name)
        add_test(NAME WebSite${engine}
                 COMMAND ${ORVANEL_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/site_test.py ${name}
                         ${PROJECT_SOURCE_DIR}/build-web/site)
        set_tests_properties(WebSite${engine} PROPERTIES TIMEOUT 1200 FIXTURES_REQUIRED web_site
                             RESOURCE_LOCK orvanel_e2e)
    endforeach()
    # The fountain, keys and resizes once more in Chromium, with WebGL2 from ANGLE's OpenGL
    # backend over Mesa's llvmpipe instead of SwiftShader (chromium.py).
    add_test(NAME WebSiteChromiumANGLEOnOpenGL
             COMMAND ${ORVANEL_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/site_test.py chromium
                     ${PROJECT_SOURCE_DIR}/build-web/site FountainAndKeys)
    set_tests_properties(WebSiteChromiumANGLEOnOpenGL PROPERTIES TIMEOUT 600
                         FIXTURES_REQUIRED web_site RESOURCE_LOCK orvanel_e2e
                         ENVIRONMENT ORVANEL_CHROMIUM_ANGLE=gl)
endif()
