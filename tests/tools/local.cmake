# The console tools are tested as real programs: each one that exists is built
# before the tests and its path reaches them as PROGRAM_<NAME> (upper case).
# A new program in apps/ needs one more line here.
set(tool_programs
  rawpack
  rawunpack
  rawsmooth
  rawweld
  rawcut
  maptiler
  demgrid
  tgamerge
  meshtext
)
foreach(program ${tool_programs})
  if(TARGET ${program})
    string(TOUPPER ${program} upper)
    add_dependencies(${target} ${program})
    target_compile_definitions(${target} PRIVATE PROGRAM_${upper}="$<TARGET_FILE:${program}>")
  endif()
endforeach()
