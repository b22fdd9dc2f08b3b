# The releases built twice and compared byte for byte (reproducible.sh): the Debian package under
# reprotest, and the site made again in another folder, locale, time zone and umask after
# WebSiteBuild. The Windows zip's second build, in another locale, is WindowsReleaseZip's
# (windows/windows.cmake). Included by tests/CMakeLists.txt after web/web.cmake. Labelled release;
# a CI run builds the site twice on one Debian release only (once).
if(NOT CMAKE_HOST_WIN32)  # Debian's tools
    add_test(NAME DebianPackageReproducible
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/reproducible.sh deb ${PROJECT_SOURCE_DIR}
                     ${CMAKE_CURRENT_BINARY_DIR}/reproducible-deb)
    # Two whole builds: started early under ctest -j (COST), beside the tests that hold the e2e lock.
    set_tests_properties(DebianPackageReproducible PROPERTIES TIMEOUT 1800 COST 500
                         LABELS release)
    add_test(NAME WebSiteReproducible
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/reproducible.sh site ${PROJECT_SOURCE_DIR}
                     ${CMAKE_CURRENT_BINARY_DIR}/reproducible-site)
    set_tests_properties(WebSiteReproducible PROPERTIES TIMEOUT 1800 FIXTURES_REQUIRED web_site
                         LABELS "release;once")
endif()
