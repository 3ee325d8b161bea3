# k3mconv is tested as a real program: it is built before the tests and its
# path reaches them as PROGRAM_K3MCONV.
if(TARGET k3mconv)
  add_dependencies(${target} k3mconv)
  target_compile_definitions(${target} PRIVATE PROGRAM_K3MCONV="$<TARGET_FILE:k3mconv>")
endif()

# palquant as a real program, and a stand-in that records how it was run.
if(TARGET palquant)
  add_dependencies(${target} palquant)
  target_compile_definitions(${target} PRIVATE PROGRAM_PALQUANT="$<TARGET_FILE:palquant>")
endif()
add_executable(palquant_stub ${CMAKE_CURRENT_LIST_DIR}/stub/palquant_stub.cpp)
target_link_libraries(palquant_stub PRIVATE zav_options)
add_dependencies(${target} palquant_stub)
target_compile_definitions(${target} PRIVATE PROGRAM_PALQUANT_STUB="$<TARGET_FILE:palquant_stub>")
