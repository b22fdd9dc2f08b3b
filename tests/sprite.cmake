# The sprite picture's test, included by tests/CMakeLists.txt: SpritePictureTest decodes the
# committed resources/sprite.png and re-runs make_sprite to check the file is its output.

get_filename_component(ORVANEL_SPRITE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

add_executable(SpritePictureTest ${CMAKE_CURRENT_LIST_DIR}/SpritePictureTest.cpp)
target_link_libraries(SpritePictureTest PRIVATE GTest::gtest_main FreeImage::FreeImage)
target_compile_definitions(SpritePictureTest PRIVATE
    ORVANEL_SOURCE_DIR="${ORVANEL_SPRITE_ROOT}"
    MAKE_SPRITE_PATH="$<TARGET_FILE:make_sprite>")
# The byte-for-byte check runs the generator, so it must be built first.
add_dependencies(SpritePictureTest make_sprite)
add_test(NAME SpritePictureTest COMMAND SpritePictureTest)
