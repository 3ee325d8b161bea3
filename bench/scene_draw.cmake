# The same headless scene as the terrain benchmark.
include(${CMAKE_CURRENT_LIST_DIR}/globe_draw.cmake)
