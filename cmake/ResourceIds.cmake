# Reads the resource ids from render/ResourceIds.h, where the code and the Windows resource
# script read them too, into CMake variables of the same names (ORVANEL_RESOURCE_SPRITE, ...).
# Included by CMakeLists.txt; a change to the header configures again.
set(header ${CMAKE_CURRENT_LIST_DIR}/../render/ResourceIds.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
file(STRINGS ${header} defines REGEX "^#define ORVANEL_RESOURCE_[A-Z_]+ +[0-9]+")
foreach(line IN LISTS defines)
    string(REGEX MATCH "^#define (ORVANEL_RESOURCE_[A-Z_]+) +([0-9]+)" _ "${line}")
    set(${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()
foreach(name VERTEX_SHADER FRAGMENT_SHADER SPRITE ICON VERTEX_SHADER_ES FRAGMENT_SHADER_ES)
    if(NOT DEFINED ORVANEL_RESOURCE_${name})
        message(FATAL_ERROR "${header} defines no ORVANEL_RESOURCE_${name}")
    endif()
endforeach()
unset(header)
unset(defines)
