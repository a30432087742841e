# Tests of the Windows build run under Wine, one Wine prefix per program run
# (tests/support/wine_run.sh, the build's CMAKE_CROSSCOMPILING_EMULATOR). A GoogleTest program is
# one test that runs all its cases: starting a Wine prefix per case would cost more than the cases.
function(gtest_discover_tests target)
  cmake_parse_arguments(arg "" "DISCOVERY_TIMEOUT;WORKING_DIRECTORY;TEST_PREFIX;TEST_SUFFIX;DISCOVERY_MODE;TEST_LIST"
                        "EXTRA_ARGS;PROPERTIES" ${ARGN})
  set(directory ${CMAKE_CURRENT_BINARY_DIR})
  if(arg_WORKING_DIRECTORY)
    set(directory ${arg_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${target} COMMAND ${target} ${arg_EXTRA_ARGS} WORKING_DIRECTORY ${directory})
  if(arg_PROPERTIES)
    set_tests_properties(${target} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()

# Every test of the Windows build carries the label windows besides its own: add_test gives it,
# and set_tests_properties keeps it when a folder sets its labels.
function(add_test)
  _add_test(${ARGV})
  if(ARGV0 STREQUAL "NAME")
    _set_tests_properties(${ARGV1} PROPERTIES LABELS windows)
  else()
    _set_tests_properties(${ARGV0} PROPERTIES LABELS windows)
  endif()
endfunction()

function(set_tests_properties)
  # ARGVn keep each argument whole (a list value stays one property value).
  set(names)
  set(index 0)
  while(index LESS ARGC AND NOT "${ARGV${index}}" STREQUAL "PROPERTIES")
    list(APPEND names "${ARGV${index}}")
    math(EXPR index "${index} + 1")
  endwhile()
  math(EXPR index "${index} + 1")
  while(index LESS ARGC)
    math(EXPR next "${index} + 1")
    set(key "${ARGV${index}}")
    set(value "${ARGV${next}}")
    if(key STREQUAL "LABELS")
      list(APPEND value windows)
    endif()
    _set_tests_properties(${names} PROPERTIES ${key} "${value}")
    math(EXPR index "${index} + 2")
  endwhile()
endfunction()
