# Every program as a user meets it, started as a real process: each one is
# built before the tests and its path reaches them as PROGRAM_<NAME> (upper
# case). A new program in apps/ needs one more line here.
set(user_programs
  zavedit
  casklook
  makesample
  rawpack
  rawunpack
  rawweld
  rawcut
  maptiler
  rawsmooth
  demgrid
  meshtext
  tgamerge
  k3mconv
  palquant
)
foreach(program ${user_programs})
  string(TOUPPER ${program} upper)
  add_dependencies(${target} ${program})
  target_compile_definitions(${target} PRIVATE PROGRAM_${upper}="$<TARGET_FILE:${program}>")
endforeach()
# scripts/run is run from a copy of its own, over stand-ins for the build.
target_compile_definitions(${target} PRIVATE ZAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The frames of a flight are looked at as pictures.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../render/golden_image.cpp)
