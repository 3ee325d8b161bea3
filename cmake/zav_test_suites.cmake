# Registers a GoogleTest program with CTest as one entry per test suite.
#
# Starting a sanitizer-built test program costs far more than most of its
# cases, so each suite runs in one process: `<area>:<Suite>` runs
# `test_<area> --gtest_filter=<Suite>.*`. `ctest -R <Suite>` still picks one
# suite, `ctest -L <area>` one program, and `ctest -j` spreads the suites over
# the cores. The suites are read from the built program (--gtest_list_tests)
# after each link, so a new case or suite needs no CMake run.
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
  foreach(suite IN LISTS suites)
    set(name "${TEST_AREA}:${suite}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
      " TIMEOUT ${TEST_TIMEOUT} LABELS ${TEST_AREA} COST ${cases_${suite}})\n")
    math(EXPR count "${count} + 1")
  endforeach()
  if(count EQUAL 0)
    # A program that lists nothing still runs, so that a broken listing fails.
    string(APPEND script "add_test([==[${TEST_AREA}]==] [==[${TEST_EXECUTABLE}]==])\n")
  endif()
  file(WRITE "${CTEST_FILE}" "${script}")
  return()
endif()

set(ZAV_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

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
