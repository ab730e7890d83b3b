# Run as a script by the build once every test program's cases are listed
# (emi_check_waiting_tests, cmake/EmiTest.cmake): fails when the list of
# waiting tests names a test that no CTest file of the build holds, naming
# each such line.
#
# Input variables: WAITING, the list (tests/CTestWaitingTests.txt: "<test>
# <seconds> <processor seconds>" lines); CTEST_FILES, a file that names the
# programs' CTest files, one a line (cmake/EmiTestGroups.cmake writes them).

cmake_minimum_required(VERSION 3.25)

# The names of the tests: each CTest file adds its tests as
# "add_test([=[<name>]=] ...)", the brackets' "=" as many as the name needs.
set(tests)
file(STRINGS ${CTEST_FILES} ctest_files)
foreach(ctest_file IN LISTS ctest_files)
  if(NOT EXISTS ${ctest_file})
    message(FATAL_ERROR "${ctest_file} is missing: its program's cases were not listed")
  endif()
  file(STRINGS ${ctest_file} lines REGEX "^add_test\\(\\[=*\\[")
  foreach(line IN LISTS lines)
    if(line MATCHES "^add_test\\(\\[=*\\[([^]]*)\\]")
      list(APPEND tests "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()

set(stale)
set(number 0)
file(STRINGS ${WAITING} waiting_lines)
foreach(line IN LISTS waiting_lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "^[ \t]*$")
    continue()
  elseif(line MATCHES "^([^ ]+) [0-9.]+ [0-9.]+$")
    if(NOT "${CMAKE_MATCH_1}" IN_LIST tests)
      string(APPEND stale "\n  line ${number}: ${CMAKE_MATCH_1}")
    endif()
  else()
    string(APPEND stale "\n  line ${number} is not \"<test> <seconds> <processor seconds>\": ${line}")
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "${WAITING} names what is no test of the build:${stale}\n"
                      "Make the list anew from a full run (docs/DEVELOPING.md, Tests), or take "
                      "the line out.")
endif()
