# The programs the shell's process tests start.
add_dependencies(${target} zavedit)
target_compile_definitions(${target} PRIVATE ZAV_ZAVEDIT_PATH="$<TARGET_FILE:zavedit>")
