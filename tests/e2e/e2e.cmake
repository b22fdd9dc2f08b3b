# The real executable driven under a private X server and window manager as a person would use
# it, including the runs that must fail cleanly; and the checks of the Python modules every
# end-to-end group shares. Included by tests/CMakeLists.txt.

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
    add_executable(${name} ${PROJECT_SOURCE_DIR}/${ORVANEL_MAIN_SOURCES})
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

# Each script starts its own X server, so the tests do not share one; they do share two cores,
# and the ones that read the picture are timed by what llvmpipe draws, so they run one at a time.
# Their limits are for a machine under load (scripts/stress-e2e.sh), several times an idle run.
function(orvanel_e2e name timeout script)
    add_test(NAME e2e_${name} COMMAND bash ${E2E_DIR}/${script} ${ARGN})
    set_tests_properties(e2e_${name} PROPERTIES TIMEOUT ${timeout} RESOURCE_LOCK orvanel_e2e)
endfunction()

orvanel_e2e(start_and_close 120 start_close.sh $<TARGET_FILE:orvanel>)
orvanel_e2e(fullscreen_and_resize 240 fullscreen.sh $<TARGET_FILE:orvanel>)
orvanel_e2e(camera_keys_and_mouse 360 keys.sh $<TARGET_FILE:orvanel>)
orvanel_e2e(lost_display 120 lost_display.sh $<TARGET_FILE:orvanel>)

# failure.sh CASE EXECUTABLE: one run that must end at once with status 1 and one line.
orvanel_e2e(fails_without_display 60 failure.sh no_display $<TARGET_FILE:orvanel>)
orvanel_e2e(fails_on_opengl_33 90 failure.sh old_opengl $<TARGET_FILE:orvanel>)
orvanel_e2e(fails_on_link_error 90 failure.sh link_error $<TARGET_FILE:orvanel_badlink>)
orvanel_e2e(fails_on_compile_error 90 failure.sh compile_error $<TARGET_FILE:orvanel_badcompile>)
orvanel_e2e(fails_on_truncated_sprite 90 failure.sh truncated_sprite
            $<TARGET_FILE:orvanel_badsprite>)
orvanel_e2e(fails_on_text_sprite 90 failure.sh text_sprite $<TARGET_FILE:orvanel_textsprite>)
orvanel_e2e(fails_on_truncated_icon 90 failure.sh truncated_icon $<TARGET_FILE:orvanel_badicon>)

# The screenshots' reader, measurement and settle rule (screenshot.py), on small hand-made
# pictures and shots: a pure test, no display.
add_test(NAME PictureModelTest COMMAND ${ORVANEL_PYTHON} -m unittest -v screenshot_test
         WORKING_DIRECTORY ${E2E_DIR})
# The one key table of the Python drivers (keyboard.py): pure, no display.
add_test(NAME KeyTableTest COMMAND ${ORVANEL_PYTHON} -m unittest -v keyboard_test
         WORKING_DIRECTORY ${E2E_DIR})
