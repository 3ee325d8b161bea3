# The renderer tests' headless scene (scratch folder, palette, frame buffer,
# MRGL streams) serves the model tests too.
target_sources(${target} PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../render/scene_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../render/golden_image.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../render ${CMAKE_CURRENT_LIST_DIR}/..)
# The sample world's box is checked in a frame of the real program.
add_dependencies(${target} zavedit makesample)
target_compile_definitions(${target} PRIVATE
  ZAV_ZAVEDIT_PATH="$<TARGET_FILE:zavedit>"
  ZAV_MAKESAMPLE_PATH="$<TARGET_FILE:makesample>")
