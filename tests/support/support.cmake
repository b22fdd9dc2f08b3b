# The helpers that the tests and the benchmarks share, defined once whichever of the two folders
# includes this first (bench/CMakeLists.txt or tests/CMakeLists.txt).
include_guard(GLOBAL)

set(ORVANEL_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})

# Opening and closing the one window of a test program or benchmark, with the program's own choice
# and check of the context (the core's ContextChoice and window platform); an executable that
# links it embeds the resources, as the core reads them.
add_library(orvanel_window STATIC ${ORVANEL_SUPPORT_DIR}/Window.cpp)
target_include_directories(orvanel_window PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(orvanel_window PUBLIC orvanel_core)

# The CPU reference of the particle rule and the fountain's initial state.
add_library(orvanel_reference STATIC ${ORVANEL_SUPPORT_DIR}/ParticleReference.cpp)
target_include_directories(orvanel_reference PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(orvanel_reference PUBLIC glm::glm)
