# What a reader of the docs relies on: every link of the README and docs/ leads somewhere, the
# README's first screen has the run command, the keys and the test command, and the keys are the
# same in every place a user reads them as in their one table (app/keys.txt), the program's own
# --help included. Pure: no display. Included by tests/CMakeLists.txt.

add_test(NAME DocsLinks
         COMMAND ${ORVANEL_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/links.py ${PROJECT_SOURCE_DIR})
add_test(NAME ReadmeFirstScreen
         COMMAND ${ORVANEL_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/first_screen.py ${PROJECT_SOURCE_DIR})
add_test(NAME KeysAgree
         COMMAND ${ORVANEL_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/keys.py --check
                 --program $<TARGET_FILE:orvanel>)
set_tests_properties(DocsLinks ReadmeFirstScreen KeysAgree PROPERTIES LABELS pure)
