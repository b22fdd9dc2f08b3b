# The real executable driven as a person would use it: the program built with broken resources
# for the runs that must fail cleanly, and the pure checks of the Python modules every
# end-to-end group shares. Included by tests/CMakeLists.txt; the runs themselves are registered
# from the one table, matrix.py, by matrix.cmake.

set(E2E_DIR ${CMAKE_CURRENT_LIST_DIR})
set(E2E_RESOURCES ${E2E_DIR}/resources)
set(SHIPPED ${PROJECT_SOURCE_DIR}/resources)

# orvanel_variant(NAME VERTEX FRAGMENT SPRITE [ICON]): the program itself, built with other
# resources; the shipped icon unless ICON is given.
function(orvanel_variant name vertex fragment sprite)
    set(icon ${SHIPPED}/icon.png)
    if(ARGC GREATER 4)
        set(icon ${ARGV4})
    endif()
    add_executable(${name} ${PROJECT_SOURCE_DIR}/${ORVANEL_MAIN_SOURCE})
    orvanel_embed_resources(${name}
        SHADER ${ORVANEL_RESOURCE_VERTEX_SHADER} ${vertex}
        SHADER ${ORVANEL_RESOURCE_FRAGMENT_SHADER} ${fragment}
        IMAGE ${ORVANEL_RESOURCE_SPRITE} ${sprite}
        IMAGE ${ORVANEL_RESOURCE_ICON} ${icon})
    target_link_libraries(${name} PRIVATE orvanel_core)
endfunction()

# A vertex shader without the captured outputs: compiles, does not link.
orvanel_variant(orvanel_badlink ${E2E_RESOURCES}/no_captured_outputs.vert
                ${SHIPPED}/particle.frag ${SHIPPED}/sprite.png)
# A vertex shader that does not compile: the program links without it and fails.
orvanel_variant(orvanel_badcompile ${E2E_RESOURCES}/syntax_error.vert
                ${SHIPPED}/particle.frag ${SHIPPED}/sprite.png)
# A PNG cut off inside its image data: recognised, not decodable.
orvanel_variant(orvanel_badsprite ${SHIPPED}/particle.vert ${SHIPPED}/particle.frag
                ${E2E_RESOURCES}/truncated.png)
# A line of text: no picture format at all.
orvanel_variant(orvanel_textsprite ${SHIPPED}/particle.vert ${SHIPPED}/particle.frag
                ${E2E_RESOURCES}/not_a_picture.txt)
# The same cut-off PNG as the window icon.
orvanel_variant(orvanel_badicon ${SHIPPED}/particle.vert ${SHIPPED}/particle.frag
                ${SHIPPED}/sprite.png ${E2E_RESOURCES}/truncated.png)

# orvanel_python_test(NAME MODULE): a pure check of the harness's Python, no display: MODULE of
# the tests package under unittest, run from the checkout as every module of it is.
function(orvanel_python_test name module)
    add_test(NAME ${name} COMMAND ${ORVANEL_PYTHON} -m unittest -v ${module}
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES LABELS pure)
endfunction()

# The screenshots' reader, measurement and settle rule (screenshot.py), on small hand-made
# pictures and shots.
orvanel_python_test(PictureModelTest tests.e2e.screenshot_test)
# The one matrix table (matrix.py) against the backends and scenarios it names.
orvanel_python_test(MatrixTest tests.e2e.matrix_test)
# The one key table of the Python drivers (keyboard.py).
orvanel_python_test(KeyTableTest tests.e2e.keyboard_test)
# What the Wayland backends read from their compositors (sway's tree, kwin's window line, the
# content area in a picture, the screen cast's pixels), on made-up answers.
orvanel_python_test(WaylandBackendsTest tests.e2e.backends.wayland_test)

# The real program under valgrind's memcheck on a private X server (memcheck.py), until it has
# drawn the fountain and a later frame, closed as a user would: any memory error or definite leak
# fails it. llvmpipe under valgrind takes minutes, so its own label keeps it out of the test
# command's runs: ctest --preset memcheck runs it.
add_test(NAME ProgramUnderValgrind COMMAND ${ORVANEL_PYTHON} -m tests.e2e.memcheck
                                           $<TARGET_FILE:orvanel>
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(ProgramUnderValgrind PROPERTIES LABELS memcheck TIMEOUT 1200
                     RESOURCE_LOCK orvanel_e2e)
