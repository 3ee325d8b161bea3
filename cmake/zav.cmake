# Shared build settings and the helpers every folder uses, so that adding a
# source file or a subsystem needs no edit outside its own folder.

add_library(zav_options INTERFACE)
target_compile_options(zav_options INTERFACE -Wall -Wextra)
# Processor faults (division by zero, bad pointers) are turned into the engine's
# exception by a signal handler and caught by the frame loop; the compiler must
# let trapping instructions throw for that to reach the handler. Clang takes
# the option and ignores it; its builds here are the sanitizer builds, where
# the sanitizers report faults in place of the translation.
target_compile_options(zav_options INTERFACE -fnon-call-exceptions)
# Debug information names the build folder as "."; with CCACHE_BASEDIR set,
# ccache then shares objects between build folders and clones.
target_compile_options(zav_options INTERFACE -fdebug-prefix-map=${CMAKE_BINARY_DIR}=.)
# lld links the large sanitizer programs several times faster than the
# default linker; every program links all the subsystem libraries.
option(ZAV_LLD "Link with lld when it is installed" ON)
if(ZAV_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld ZAV_HAVE_LLD)
  if(ZAV_HAVE_LLD)
    target_link_options(zav_options INTERFACE -fuse-ld=lld)
  endif()
endif()
if(ZAV_WERROR)
  target_compile_options(zav_options INTERFACE -Werror)
endif()
if(ZAV_SANITIZE)
  target_compile_options(zav_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(zav_options INTERFACE -fsanitize=address,undefined)
  # A position-independent sanitizer program carries millions of relative
  # relocations (every instrumented global and table) that the loader applies
  # at each start, which costs a test process more than most of its cases.
  # The test build's programs are linked at a fixed address instead; shared
  # libraries (add-ons, plug-ins) stay position independent, and a build
  # without the sanitizers keeps its position-independent programs.
  target_link_options(zav_options INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
if(ZAV_FUZZ)
  # Every sanitizer report is a finding: it stops the run as a crash does.
  target_compile_options(zav_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=all)
  target_link_options(zav_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Debug information: "lines" (-g1) keeps what the sanitizers' stack traces and
# a debugger's backtrace need (functions, files, lines) but no variables or
# types, which make up most of the objects and of the time to write and link
# them. The sanitizer build that scripts/test makes (optimised, as the
# program users run, with the sanitizers) uses it by default, in place of the
# -g that RelWithDebInfo brings.
if(ZAV_SANITIZE)
  set(zav_debug_info_default lines)
else()
  set(zav_debug_info_default full)
endif()
set(ZAV_DEBUG_INFO ${zav_debug_info_default} CACHE STRING
    "Debug information of Debug and RelWithDebInfo builds: full (-g) or lines (-g1)")
set_property(CACHE ZAV_DEBUG_INFO PROPERTY STRINGS full lines)
if(ZAV_DEBUG_INFO STREQUAL "lines")
  target_compile_options(zav_options INTERFACE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
elseif(NOT ZAV_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "ZAV_DEBUG_INFO is full or lines, not ${ZAV_DEBUG_INFO}")
endif()

# The sanitizer build optimises the code users run: the subsystem libraries
# and the programs compile at ZAV_SANITIZE_OPTIMIZE (-O2, as the release
# programs), so the tests, program tests and fuzz replays check what the
# optimiser makes of it, and a read of an uninitialised value or undefined
# behaviour the optimiser exploits shows under the sanitizers. The test
# programs' and fuzz targets' own sources keep their build type's level: they
# are not shipped, and with the sanitizers their large test bodies cost far
# more to optimise than the rest of the build together. Empty: every target
# at its build type's level.
# Under the sanitizers GCC's maybe-uninitialized warning reports values its
# own instrumentation makes look uninitialised (in the standard library's
# std::function and regex code too); the optimised builds without the
# sanitizers keep the warning.
set(ZAV_SANITIZE_OPTIMIZE -O2 CACHE STRING
    "Optimisation of the libraries and programs of a sanitizer build (empty: the build type's)")
function(zav_optimize target)
  if(ZAV_SANITIZE AND ZAV_SANITIZE_OPTIMIZE)
    target_compile_options(${target} PRIVATE ${ZAV_SANITIZE_OPTIMIZE}
      $<$<C_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  endif()
endfunction()

# In a unity build every source is included into the batch's file, so GCC
# takes a type of a source's anonymous namespace used by a class of the same
# source (a test's fixture) for one a header leaks; that warning is meant for
# headers only. Clang has no such warning and reports the option as unknown
# (an error under ZAV_WERROR), so only GCC is given it.
if(ZAV_UNITY)
  target_compile_options(zav_options INTERFACE
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
endif()

# zav_write_batch(<file> <text>): writes a generated batch file only when its
# text changed, so a configure run does not make every batch compile again.
function(zav_write_batch file text)
  set(old "")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${file} "${text}")
  endif()
endfunction()

# Writes the batch collected in `text` as the next file of zav_unity().
macro(zav_unity_batch)
  list(LENGTH files index)
  set(file ${folder}/${target}_${index}.cpp)
  zav_write_batch(${file} "${text}")
  list(APPEND files ${file})
  set(text "")
  set(held 0)
endmacro()

# zav_unity(<target> [BATCH <n>]): with ZAV_UNITY, compiles the target's C++
# sources in batches of ZAV_UNITY_BATCH (or n), each batch a file of the build folder that
# includes its sources by paths relative to that file. CMake's own unity build
# names the sources by absolute paths, so two clones (or a clone and a work
# tree) never share a cached batch object; relative paths make the batch files
# of every clone alike, and ccache (with CCACHE_BASEDIR) serves them all.
function(zav_unity target)
  cmake_parse_arguments(ARG "" "BATCH" "" ${ARGN})
  if(NOT ZAV_UNITY)
    return()
  endif()
  set(batch ${ZAV_UNITY_BATCH})
  if(ARG_BATCH)
    set(batch ${ARG_BATCH})
  endif()
  get_target_property(sources ${target} SOURCES)
  set(batched "")
  set(kept "")
  foreach(source ${sources})
    # A source that needs options of its own (set before the target is made)
    # is compiled alone: in a batch its options would be lost.
    get_source_file_property(alone ${source} SKIP_UNITY_BUILD_INCLUDE)
    if(source MATCHES "\\.cpp$" AND NOT alone)
      list(APPEND batched ${source})
    else()
      list(APPEND kept ${source})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/zav_unity)
  set(files "")
  set(text "")
  set(held 0)
  foreach(source ${batched})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    file(RELATIVE_PATH relative ${folder} ${source})
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR held "${held} + 1")
    if(held EQUAL batch)
      zav_unity_batch()
    endif()
  endforeach()
  if(held GREATER 0)
    zav_unity_batch()
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${files})
endfunction()

# Every subsystem library that exists, in the order its folder was added;
# programs, benchmarks and fuzz targets link them all through zav_all.
set_property(GLOBAL PROPERTY ZAV_LIBRARIES "")

# zav_library(<area> [DEPS lib...])
# Builds src/<area>/*.cpp into the static library zav_<area>; DEPS are the
# libraries (ours or outside ones) its users link with it.
function(zav_library area)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  set(target zav_${area})
  if(sources)
    add_library(${target} STATIC ${sources})
    zav_unity(${target})
    zav_optimize(${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC zav_options ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE zav_options ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZAV_LIBRARIES ${target})
endfunction()

# zav_program(<name>): the .cpp files of the current folder as one program,
# linked with every subsystem library, installed into bin/.
function(zav_program name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  zav_unity(${name})
  zav_optimize(${name})
  target_link_libraries(${name} PRIVATE zav_options zav_all)
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()
