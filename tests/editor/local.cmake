# The taxiway editor runs on the command console: its tests use the model
# tests' headless console and the renderer tests' scene and golden images.
target_sources(${target} PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../render/scene_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../render/golden_image.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../render ${CMAKE_CURRENT_LIST_DIR}/../models)
