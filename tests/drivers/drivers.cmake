# The drivers people have, each a profile of its own (NAME.env beside this file: the NAME=VALUE
# lines that make Mesa under Xvfb behave like that driver), and the stand-in vendor libraries of
# the ES-only stack. Included by tests/CMakeLists.txt before any test is registered; what runs
# under each profile is the one table's, tests/e2e/matrix.py (GL_PROFILES and the rows'
# profiles), registered by tests/e2e/matrix.cmake.
set(DRIVERS_DIR ${CMAKE_CURRENT_LIST_DIR})

# The ES-only stack's vendor libraries, named as the system's GL dispatcher looks them up:
# libGLX_<__GLX_VENDOR_LIBRARY_NAME>.so.0 through LD_LIBRARY_PATH, libEGL's through a manifest.
set(ORVANEL_ES_ONLY_DIR ${CMAKE_BINARY_DIR}/es-only)
if(NOT WIN32)
    foreach(api GLX EGL)
        add_library(orvanel_es_only_${api} MODULE ${DRIVERS_DIR}/ESOnly${api}.cpp)
        target_link_libraries(orvanel_es_only_${api} PRIVATE ${CMAKE_DL_LIBS})
        set_target_properties(orvanel_es_only_${api} PROPERTIES
            PREFIX "" OUTPUT_NAME lib${api}_orvanel_es_only SUFFIX .so.0
            LIBRARY_OUTPUT_DIRECTORY ${ORVANEL_ES_ONLY_DIR})
    endforeach()
    # EGL finds its vendors through manifests: __EGL_VENDOR_LIBRARY_FILENAMES names this one.
    file(WRITE ${ORVANEL_ES_ONLY_DIR}/orvanel_es_only.json
         "{\"file_format_version\": \"1.0.0\", \"ICD\": {\"library_path\": "
         "\"${ORVANEL_ES_ONLY_DIR}/libEGL_orvanel_es_only.so.0\"}}\n")
endif()

# orvanel_driver_profile(VAR NAME): the profile NAME.env as a list for a test's ENVIRONMENT.
function(orvanel_driver_profile var name)
    set(file ${DRIVERS_DIR}/${name}.env)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(STRINGS ${file} lines REGEX "^[A-Z_]+=")
    list(TRANSFORM lines REPLACE "@ES_ONLY_DIR@" "${ORVANEL_ES_ONLY_DIR}")
    set(${var} ${lines} PARENT_SCOPE)
endfunction()

orvanel_driver_profile(ORVANEL_PI_LIKE_DRIVER pi-like)
orvanel_driver_profile(ORVANEL_OLDER_PC_DRIVER older-pc)
orvanel_driver_profile(ORVANEL_SOFTPIPE_DRIVER softpipe)
orvanel_driver_profile(ORVANEL_ZINK_DRIVER zink)
orvanel_driver_profile(ORVANEL_ES_ONLY_DRIVER es-only)
