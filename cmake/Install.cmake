# What `cmake --install` puts in place, and the Debian package CPack makes of it (run by
# scripts/package.sh). Included by the top-level CMakeLists.txt after the targets. Every
# installed file names this program only; its version is the CMake project version.

include(GNUInstallDirs)

# Every folder the install makes is 0755, as Debian wants, whatever the umask of the build: a
# package built under umask 0002 would otherwise carry group-writable folders. Files get their
# modes from install() itself (0644, and 0755 for the program).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS orvanel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The rest is what a Linux desktop expects; a Windows build installs the executable alone.
if(NOT UNIX OR APPLE)
    return()
endif()

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(staged ${CMAKE_CURRENT_BINARY_DIR}/packaging)

# The icon in the hicolor theme at the usual sizes, drawn from the sprite by tools/make_icon.
set(ORVANEL_ICON_SIZES 16 22 24 32 48 64 128 256 512)
add_custom_command(
    OUTPUT ${staged}/icons.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${staged}/icons
    COMMAND make_icon ${PROJECT_SOURCE_DIR}/resources/sprite.png ${staged}/icons
            ${ORVANEL_ICON_SIZES}
    COMMAND ${CMAKE_COMMAND} -E touch ${staged}/icons.stamp
    DEPENDS make_icon ${PROJECT_SOURCE_DIR}/resources/sprite.png
    COMMENT "Drawing the icon at ${ORVANEL_ICON_SIZES} pixels"
    VERBATIM)

# The manual page with its version and date, compressed as Debian keeps them; -n leaves the
# name and time out of the gzip header, so the same source gives the same bytes.
configure_file(${packaging}/orvanel.6 ${staged}/orvanel.6 @ONLY)
add_custom_command(
    OUTPUT ${staged}/orvanel.6.gz
    COMMAND gzip -9nkf ${staged}/orvanel.6
    DEPENDS ${staged}/orvanel.6
    VERBATIM)

add_custom_target(orvanel_desktop_files ALL
    DEPENDS ${staged}/icons.stamp ${staged}/orvanel.6.gz)

configure_file(${packaging}/org.orvanel.Orvanel.metainfo.xml
               ${staged}/org.orvanel.Orvanel.metainfo.xml @ONLY)

install(FILES ${packaging}/org.orvanel.Orvanel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${staged}/org.orvanel.Orvanel.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${staged}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${staged}/orvanel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# --- the Debian package ----------------------------------------------------------------------

# A Debian package carries its copyright and changelog under /usr/share/doc/<package>; the
# changelog's entry is this version's, dated in the form Debian wants (RFC 5322).
execute_process(COMMAND date -u -R -d "${ORVANEL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE ORVANEL_RELEASE_DATE_RFC OUTPUT_STRIP_TRAILING_WHITESPACE)
set(ORVANEL_MAINTAINER "Orvanel developers <orvanel@orvanel.org>")
configure_file(${packaging}/changelog ${staged}/changelog @ONLY)
add_custom_command(
    OUTPUT ${staged}/changelog.gz
    COMMAND gzip -9nkf ${staged}/changelog
    DEPENDS ${staged}/changelog
    VERBATIM)
add_custom_target(orvanel_package_doc ALL DEPENDS ${staged}/changelog.gz)
install(FILES ${packaging}/copyright ${staged}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvanel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "particle fountain simulated on the graphics card")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # orvanel_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVANEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The extended description; CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Orvanel opens one window and shows a fountain of 4000 glowing smoke puffs
that leave a point in an upward cone, fade over their lifetime and are
emitted again, for ever. The whole simulation runs on the graphics card
through transform feedback. A fly camera is steered from the keyboard; F12
switches to full screen. It runs on OpenGL 4.0, and where the driver
offers less (a Raspberry Pi 4, 400 or 5, or an older PC) on OpenGL ES 3.0.")
# The dependencies are what the executable links, as dpkg-shlibdeps finds them on the release
# it was built on: build the package on the release it is for. A cross build (package.sh --arch
# arm64) cannot ask this machine's dpkg about the other architecture's libraries: the script runs
# dpkg-shlibdeps over the sysroot itself and hands its answer in as ORVANEL_PACKAGE_DEPENDS.
if(CMAKE_CROSSCOMPILING)
    if(NOT ORVANEL_PACKAGE_DEPENDS)
        message(STATUS "no ORVANEL_PACKAGE_DEPENDS given: this cross build cannot be packaged")
    endif()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ORVANEL_PACKAGE_ARCHITECTURE})
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ORVANEL_PACKAGE_DEPENDS}")
else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
