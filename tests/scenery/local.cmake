# The golden-frame tests draw through the software renderer with the render
# tests' headless scene and golden images.
target_sources(${target} PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../render/scene_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../render/golden_image.cpp)
