# k3mconv is tested as a real program: it is built before the tests and its
# path reaches them as PROGRAM_K3MCONV.
if(TARGET k3mconv)
  add_dependencies(${target} k3mconv)
  target_compile_definitions(${target} PRIVATE PROGRAM_K3MCONV="$<TARGET_FILE:k3mconv>")
endif()
