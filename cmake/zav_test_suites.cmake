# Registers a GoogleTest program with CTest as one entry per test suite.
#
# Starting a sanitizer-built test program costs far more than most of its
# cases, so each suite runs in one process: `<area>:<Suite>` runs
# `test_<area> --gtest_filter=<Suite>.*`. Most suites take hardly longer than
# the start itself, so suites of up to ZAV_TEST_SHARED_SUITE cases, next to
# each other in the listing, share one process until it holds
# ZAV_TEST_SHARED_CASES cases: `<area>:<A>+<B>+...` runs
# `--gtest_filter=<A>.*:<B>.*:...` (ZAV_TEST_ALONE names the suites that keep
# a process of their own). `ctest -R <Suite>` still picks the entry
# that holds a suite, `ctest -L <area>` one program, and `ctest -j` spreads
# the entries over the cores. The suites are read from the built program
# (--gtest_list_tests) after each link, so a new case or suite needs no CMake
# run.
#
# Used two ways: included by tests/CMakeLists.txt for zav_add_test_suites(),
# and run as a script (cmake -P) after the link to write the CTest entries.

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    TIMEOUT 120
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
  endif()
  # A suite line is its name and a dot, with a "# TypeParam = ..." note for
  # typed suites; case lines are indented.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} 0)
    elseif(line MATCHES "^  [^ ]" AND suites)
      math(EXPR cases_${suite} "${cases_${suite}} + 1")
    endif()
  endforeach()
  # Suites with more cases start first (COST), so that a long one does not
  # run alone at the end of a parallel run that has no timings yet.
  set(script "")
  set(count 0)
  # add_entry(<suites>): one CTest entry that runs the suites named.
  macro(add_entry entry_suites)
    set(name "")
    set(filter "")
    set(cost 0)
    foreach(member IN ITEMS ${entry_suites})
      if(name)
        string(APPEND name "+")
        string(APPEND filter ":")
      endif()
      string(APPEND name "${member}")
      string(APPEND filter "${member}.*")
      math(EXPR cost "${cost} + ${cases_${member}}")
    endforeach()
    set(name "${TEST_AREA}:${name}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
      " TIMEOUT ${TEST_TIMEOUT} LABELS ${TEST_AREA} COST ${cost})\n")
    math(EXPR count "${count} + 1")
  endmacro()
  set(small_suites "")
  set(small_cases 0)
  foreach(suite IN LISTS suites)
    if(cases_${suite} GREATER ${TEST_SHARED_SUITE} OR suite MATCHES "${TEST_ALONE}")
      add_entry("${suite}")
    else()
      math(EXPR held "${small_cases} + ${cases_${suite}}")
      if(small_suites AND held GREATER ${TEST_SHARED_CASES})
        add_entry("${small_suites}")
        set(small_suites "")
        set(small_cases 0)
      endif()
      list(APPEND small_suites "${suite}")
      math(EXPR small_cases "${small_cases} + ${cases_${suite}}")
    endif()
  endforeach()
  if(small_suites)
    add_entry("${small_suites}")
  endif()
  if(count EQUAL 0)
    # A program that lists nothing still runs, so that a broken listing fails.
    string(APPEND script "add_test([==[${TEST_AREA}]==] [==[${TEST_EXECUTABLE}]==])\n")
  endif()
  file(WRITE "${CTEST_FILE}" "${script}")
  return()
endif()

set(ZAV_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
# A suite of at most this many cases shares its process with its neighbours;
# 0 gives every suite a process of its own. The start of a sanitizer test
# program (registering its instrumented globals, and the leak check at its
# end) costs about half a processor second, more than most suites of a dozen
# cases; sharing cuts the entries to well under half.
set(ZAV_TEST_SHARED_SUITE 12 CACHE STRING "Suites of at most this many cases share a test process")
set(ZAV_TEST_SHARED_CASES 32 CACHE STRING "A shared test process runs at most this many cases")
# Suites of few cases that still run long (they start programs, or build deep
# trees) keep a process of their own, so that a parallel run can start them
# early rather than find them at its end inside a bundle.
set(ZAV_TEST_ALONE "Process|Program|OnX|DepthTest|ModesEndTest|PagingTest|SampleBoxTest|EngineStartTest|ErrorRecoveryTest"
    CACHE STRING "Suites whose names match run in a process of their own")

# zav_add_test_suites(<target> <area> TIMEOUT <seconds>)
function(zav_add_test_suites target area)
  cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${ctest_file}
    COMMAND ${CMAKE_COMMAND}
      -D TEST_EXECUTABLE=$<TARGET_FILE:${target}>
      -D TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
      -D TEST_AREA=${area}
      -D TEST_TIMEOUT=${ARG_TIMEOUT}
      -D TEST_SHARED_SUITE=${ZAV_TEST_SHARED_SUITE}
      -D TEST_SHARED_CASES=${ZAV_TEST_SHARED_CASES}
      "-DTEST_ALONE=${ZAV_TEST_ALONE}"
      -D CTEST_FILE=${ctest_file}
      -P ${ZAV_TEST_SUITES_SCRIPT}
    VERBATIM)
  # Until the program is built, CTest shows one entry that says so.
  file(WRITE ${include_file}
    "if(EXISTS [==[${ctest_file}]==])\n"
    "  include([==[${ctest_file}]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
