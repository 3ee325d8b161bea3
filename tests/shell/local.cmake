# The programs the shell's process tests start.
add_dependencies(${target} zavedit)
target_compile_definitions(${target} PRIVATE ZAV_ZAVEDIT_PATH="$<TARGET_FILE:zavedit>")
# The sample world's frame is compared with a golden image.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../render/golden_image.cpp)
