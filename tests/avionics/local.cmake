# The vector map's frames compare golden images.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../render/golden_image.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../render)
