# The glass displays' and the vector map's frames compare golden images: the
# render tests' golden-image reader and writer.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../render/golden_image.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../render)
