# The GLSL ES 3.00 particle shaders, made from the desktop ones when CMake configures, so the
# particle rule is written once (resources/particle.vert and particle.frag). ES and WebGL2 have
# no subroutines, so a uniform int picks the pass, and no glPointSize, so the render pass writes
# the point size. Every rewrite must match exactly as often as expected, or configuring stops: an
# edit of the desktop sources that the rewrite no longer fits is found at once, not as a black
# ES picture. CMake configures again whenever a desktop source changes.
#
#   orvanel_es_shaders(OUTPUT_DIR)  writes OUTPUT_DIR/particle_es.vert and particle_es.frag

# The render pass's sprite size in pixels, from render/PointSize.h, where Scene reads it to set it
# with glPointSize on desktop OpenGL: written as a GLSL float.
set(point_size_header ${CMAKE_CURRENT_LIST_DIR}/../render/PointSize.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${point_size_header})
file(STRINGS ${point_size_header} point_size REGEX "^#define ORVANEL_POINT_SIZE +[0-9]+$")
if(NOT point_size MATCHES "^#define ORVANEL_POINT_SIZE +([0-9]+)$")
    message(FATAL_ERROR "${point_size_header} defines no ORVANEL_POINT_SIZE in whole pixels")
endif()
set(ORVANEL_ES_POINT_SIZE ${CMAKE_MATCH_1}.0)
unset(point_size_header)
unset(point_size)

# es_rewrite(TEXT_VAR FROM TO COUNT): replaces FROM by TO in the variable, which must hold FROM
# exactly COUNT times.
function(es_rewrite text_var from to count)
    set(text "${${text_var}}")
    set(rest "${text}")
    set(found 0)
    string(LENGTH "${from}" from_length)
    string(FIND "${rest}" "${from}" at)
    while(NOT at EQUAL -1)
        math(EXPR found "${found} + 1")
        math(EXPR after "${at} + ${from_length}")
        string(SUBSTRING "${rest}" ${after} -1 rest)
        string(FIND "${rest}" "${from}" at)
    endwhile()
    if(NOT found EQUAL count)
        message(FATAL_ERROR "cmake/ESShaders.cmake: expected ${count} of \"${from}\" in the "
                            "desktop shader, found ${found}: update the rewrite with the shader")
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# es_header(TEXT_VAR SOURCE_NAME WHAT): the desktop #version line becomes ES 3.00's, with a note
# on where the file comes from and the float precision ES wants stated.
function(es_header text_var source_name what)
    set(text "${${text_var}}")
    es_rewrite(text "#version 400\n" "#version 300 es\n\n\
// Made from ${source_name} by cmake/ESShaders.cmake${what}\n\nprecision highp float;\n" 1)
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

function(orvanel_es_shaders output_dir)
    set(source_dir ${PROJECT_SOURCE_DIR}/resources)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${source_dir}/particle.vert ${source_dir}/particle.frag)

    file(READ ${source_dir}/particle.vert vertex)
    es_header(vertex particle.vert ": no subroutines, so\n\
// the uniform RenderPass picks the pass, and no glPointSize, so render() sizes the sprite.")
    es_rewrite(vertex
        "subroutine void RenderPassType();\nsubroutine uniform RenderPassType RenderPass;\n"
        "uniform int RenderPass; // 0: update, 1: render\n" 1)
    es_rewrite(vertex "subroutine (RenderPassType)\n" "" 2)
    es_rewrite(vertex "    gl_Position = MVP * vec4(VertexPosition, 1.0);\n"
        "    gl_Position = MVP * vec4(VertexPosition, 1.0);\n\
    gl_PointSize = ${ORVANEL_ES_POINT_SIZE};\n" 1)
    es_rewrite(vertex "    RenderPass();\n"
        "    if (RenderPass == 0)\n        update();\n    else\n        render();\n" 1)
    file(CONFIGURE OUTPUT ${output_dir}/particle_es.vert CONTENT "${vertex}" @ONLY)

    file(READ ${source_dir}/particle.frag fragment)
    es_header(fragment particle.frag ".")
    file(CONFIGURE OUTPUT ${output_dir}/particle_es.frag CONTENT "${fragment}" @ONLY)
endfunction()
