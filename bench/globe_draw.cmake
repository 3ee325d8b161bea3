# Draws through the render tests' headless scene (frame buffer, palette and
# colour tables, texture cache), which is a GoogleTest fixture.
find_package(GTest REQUIRED)
target_sources(${target} PRIVATE
  ${PROJECT_SOURCE_DIR}/tests/render/scene_fixture.cpp
  ${PROJECT_SOURCE_DIR}/tests/render/golden_image.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/render)
target_link_libraries(${target} PRIVATE GTest::gtest)
