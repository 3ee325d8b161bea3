# The Collins displays' golden frames are PNG files of the render tests'
# golden-image writer.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../render/golden_image.cpp)
