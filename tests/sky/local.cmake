# The sky's golden frames draw through the software renderer with the render
# tests' headless scene and golden images.
target_sources(${target} PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../render/scene_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../render/golden_image.cpp)
# The texture budget asks the render tests' stand-in renderer library for its
# texture count (twice the query: 256).
add_dependencies(${target} renderer_double_complete)
target_compile_definitions(${target} PRIVATE RENDERER_DOUBLE_COMPLETE="$<TARGET_FILE:renderer_double_complete>")
# The cloud model tests write BSP files with the model tests' helpers.
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../render)
