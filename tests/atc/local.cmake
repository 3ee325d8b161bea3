# The sample aircraft's program test flies it on the folder makesample writes.
add_dependencies(${target} makesample)
target_compile_definitions(${target} PRIVATE ZAV_MAKESAMPLE_PATH="$<TARGET_FILE:makesample>")
