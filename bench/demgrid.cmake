# The converter is measured as the program a user runs, as its peer is.
if(TARGET demgrid)
  add_dependencies(${target} demgrid)
  target_compile_definitions(${target} PRIVATE PROGRAM_DEMGRID="$<TARGET_FILE:demgrid>")
endif()
