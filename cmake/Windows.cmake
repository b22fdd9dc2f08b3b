# What makes orvanel.exe a Windows program beyond its code: the icon and version resource that
# Explorer shows (packaging/windows/orvanel.rc.in), and a header without a link time, so the same
# sources give the same bytes. Included by the top-level CMakeLists.txt for Windows builds.

# The icon is drawn by make_icon from the sprite at build time. A cross build cannot run the
# make_icon it builds for Windows: it is given one built for the build machine
# (scripts/package-windows.sh builds it).
set(ORVANEL_MAKE_ICON "" CACHE FILEPATH "make_icon built for the build machine (cross builds)")
if(ORVANEL_MAKE_ICON)
    set(make_icon ${ORVANEL_MAKE_ICON})
elseif(NOT CMAKE_CROSSCOMPILING)
    set(make_icon make_icon)  # the target, run where it was built
else()
    message(FATAL_ERROR "A cross build for Windows needs -DORVANEL_MAKE_ICON=<make_icon built for "
                        "this machine> to draw the program's icon (scripts/package-windows.sh "
                        "passes one)")
endif()

set(ORVANEL_WINDOWS_ICON ${CMAKE_CURRENT_BINARY_DIR}/windows/orvanel.ico)
add_custom_command(
    OUTPUT ${ORVANEL_WINDOWS_ICON}
    COMMAND ${make_icon} --ico ${PROJECT_SOURCE_DIR}/resources/sprite.png ${ORVANEL_WINDOWS_ICON}
            16 24 32 48 64 256
    DEPENDS ${make_icon} ${PROJECT_SOURCE_DIR}/resources/sprite.png
    COMMENT "Drawing the Windows icon"
    VERBATIM)

set(rc ${CMAKE_CURRENT_BINARY_DIR}/windows/orvanel_windows.rc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/orvanel.rc.in ${rc} @ONLY)
set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ORVANEL_WINDOWS_ICON})
target_sources(orvanel PRIVATE ${rc} ${ORVANEL_WINDOWS_ICON})

if(MINGW)
    target_link_options(orvanel PRIVATE -Wl,--no-insert-timestamp)
endif()

# The release's version and date, for scripts/package-windows.sh to name and date the zip.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/windows/release.txt
     "${PROJECT_VERSION} ${ORVANEL_RELEASE_DATE}\n")
