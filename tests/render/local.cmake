# Two stand-in renderer libraries for the loader tests: one with the whole
# contract, one lacking a required entry point.
foreach(variant complete missing)
  add_library(renderer_double_${variant} MODULE ${CMAKE_CURRENT_LIST_DIR}/renderer_double.c)
  set_target_properties(renderer_double_${variant} PROPERTIES PREFIX "")
  add_dependencies(${target} renderer_double_${variant})
endforeach()
target_compile_definitions(renderer_double_missing PRIVATE OMIT_SYNC)
target_compile_definitions(${target} PRIVATE
  RENDERER_DOUBLE_COMPLETE="$<TARGET_FILE:renderer_double_complete>"
  RENDERER_DOUBLE_MISSING="$<TARGET_FILE:renderer_double_missing>")
