# The overlay's golden frames are compared with the render tests' golden images.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../render/golden_image.cpp)
