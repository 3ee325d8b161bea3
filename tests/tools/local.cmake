# The console tools are tested as real programs: each one that exists is built
# before the tests and its path reaches them as PROGRAM_<NAME> (upper case).
# A new program in apps/ needs one more line here. The README's user guide is
# run with the same programs, on a folder makesample writes.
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
  k3mconv
  palquant
  makesample
  zavedit
)
foreach(program ${tool_programs})
  if(TARGET ${program})
    string(TOUPPER ${program} upper)
    add_dependencies(${target} ${program})
    target_compile_definitions(${target} PRIVATE PROGRAM_${upper}="$<TARGET_FILE:${program}>")
  endif()
endforeach()
# The README and src/, which the guide's test reads.
target_compile_definitions(${target} PRIVATE ZAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
