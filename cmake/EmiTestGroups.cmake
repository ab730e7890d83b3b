# Run as a script after a test program is linked (see emi_add_test): lists the
# program's cases and writes the CTest file that runs them.
#
# A test process of the sanitizer build spends most of a short case starting
# and ending (loading the libraries, the leak check at its end), so the cases
# of a suite run in one process, one CTest test named after the suite, and
# short suites run four to a process. A case or suite that the kept record of
# test lengths (tests/CTestCostData.txt) shows as long runs alone under its
# own name, so that CTest spreads the long ones over the processors. With
# EACH_CASE every case runs alone: for cases that each need a fresh
# environment of their own (a private bus, an empty home).
#
# Each test process keeps a record of the cases it ran (the file that
# EMI_TEST_RECORD names, in the folder TEST_RECORDS; see
# tests/testsupport/CaseRun.h), from which scripts/cases-not-run lists the
# cases that were skipped, disabled or did not run.
#
# Each test holds its share of the processors: shares of the resource
# "processors" (RESOURCE_GROUPS), ten for each processor it keeps busy, of
# which scripts/test gives CTest ten for each processor of the machine and a
# few more (the file of the resources CTest hands out), so that the tests together keep
# every processor busy. A test that leaves the processors idle
# for part of its length (named in the kept list TEST_WAITING,
# tests/CTestWaitingTests.txt, made by scripts/waiting-tests, with its length
# and processor time) holds the shares it used, rounded up, at least one;
# any other test ten, a whole processor. So a test that mostly waits (a run
# at the simulated instrument's own sweep times, a server's end, a second
# program) runs beside the others without keeping one of them from a
# processor. Without that file (ctest run by hand) CTest allocates no
# resources; then a test that uses half a processor or less holds one of
# CTest's slots and any other two (PROCESSORS), as a run with twice as many
# slots as processors wants.
#
# Input variables: ARGS_FILE, a file that sets TEST_EXECUTABLE,
# TEST_EMULATOR (a list, may be empty), TEST_ENVIRONMENT (a list),
# TEST_RESOURCE_LOCK, TEST_WORKING_DIRECTORY, TEST_COSTS, TEST_WAITING,
# TEST_EACH_CASE, TEST_RECORDS and CTEST_FILE; ONLY_IF_STALE (optional).

cmake_minimum_required(VERSION 3.25)
include(${ARGS_FILE})

# With ONLY_IF_STALE, a CTest file written after the last change of this
# script and of the kept record is left as it is.
if(ONLY_IF_STALE AND EXISTS ${CTEST_FILE}
   AND NOT ${CMAKE_CURRENT_LIST_FILE} IS_NEWER_THAN ${CTEST_FILE}
   AND NOT ${TEST_COSTS} IS_NEWER_THAN ${CTEST_FILE}
   AND NOT "${TEST_WAITING}" IS_NEWER_THAN ${CTEST_FILE})
  return()
endif()

# A case that took this long in the kept record runs alone.
set(long_case_seconds 3)

# The program lists its cases as text, which names them, and into a JSON
# file, whose count of them the names read from the text must reach.
set(json_listing ${CTEST_FILE}.json)
file(REMOVE ${json_listing})
execute_process(
  COMMAND ${TEST_EMULATOR} ${TEST_EXECUTABLE} --gtest_list_tests
          --gtest_output=json:${json_listing}
  WORKING_DIRECTORY ${TEST_WORKING_DIRECTORY}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the cases of ${TEST_EXECUTABLE} failed (${result}):\n${errors}")
endif()

# The long cases of the record: "<name> <runs> <seconds>" lines.
set(long_cases)
if(EXISTS ${TEST_COSTS})
  # A parameterized case's name carries its parameter's note ("  # ...").
  file(STRINGS ${TEST_COSTS} cost_lines REGEX " [0-9]+ [0-9.]+$")
  foreach(line IN LISTS cost_lines)
    if(line MATCHES "^([^ ]+)(  #.*)? [0-9]+ ([0-9.]+)$"
       AND CMAKE_MATCH_3 GREATER_EQUAL long_case_seconds)
      list(APPEND long_cases "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

# A processor's shares: those a test holds for each processor it keeps busy.
set(processor_shares 10)
math(EXPR half_shares "${processor_shares} / 2")
# A number of the list ("12", "12.3", "12.34") in hundredths, as CMake's
# arithmetic takes whole numbers only.
function(hundredths out number)
  if(NOT number MATCHES "^([0-9]+)(\\.([0-9])([0-9]?))?")
    set(${out} 0 PARENT_SCOPE)
    return()
  endif()
  set(tenth "${CMAKE_MATCH_3}")
  set(hundredth "${CMAKE_MATCH_4}")
  math(EXPR value "${CMAKE_MATCH_1} * 100")
  if(NOT tenth STREQUAL "")
    math(EXPR value "${value} + ${tenth} * 10")
  endif()
  if(NOT hundredth STREQUAL "")
    math(EXPR value "${value} + ${hundredth}")
  endif()
  set(${out} ${value} PARENT_SCOPE)
endfunction()
# The tests that wait part of the time: "<name> <seconds> <processor
# seconds>" lines; each holds the shares of a processor that it used over
# its length, rounded up, at least one (shares_<name>).
set(waiting_tests)
if(EXISTS "${TEST_WAITING}")
  file(STRINGS ${TEST_WAITING} waiting_lines REGEX " [0-9.]+ [0-9.]+$")
  foreach(line IN LISTS waiting_lines)
    if(line MATCHES "^([^ ]+) ([0-9.]+) ([0-9.]+)$")
      set(waiting "${CMAKE_MATCH_1}")
      set(seconds "${CMAKE_MATCH_2}")
      set(processor "${CMAKE_MATCH_3}")
      list(APPEND waiting_tests "${waiting}")
      hundredths(seconds "${seconds}")
      hundredths(processor "${processor}")
      set(shares 1)
      if(seconds GREATER 0)
        math(EXPR shares "(${processor} * ${processor_shares} + ${seconds} - 1) / ${seconds}")
      endif()
      if(shares LESS 1)
        set(shares 1)
      elseif(shares GREATER processor_shares)
        set(shares ${processor_shares})
      endif()
      set("shares_${waiting}" ${shares})
    endif()
  endforeach()
endif()

# Brackets that no name or value holds, for CMake's bracket arguments.
function(bracket out value)
  set(eq "=")
  while(value MATCHES "\\]${eq}\\]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${value}]${eq}]" PARENT_SCOPE)
endfunction()

set(properties)
if(TEST_RESOURCE_LOCK)
  string(APPEND properties " RESOURCE_LOCK ${TEST_RESOURCE_LOCK}")
endif()
# Each process is started through scripts/run-test-process, which fails one
# that ended before its run of the cases had ended, whatever its exit code.
get_filename_component(process_runner ${CMAKE_CURRENT_LIST_DIR}/../scripts/run-test-process
                       ABSOLUTE)
set(command)
foreach(part IN ITEMS ${process_runner} ${TEST_EMULATOR} ${TEST_EXECUTABLE})
  bracket(part "${part}")
  string(APPEND command " ${part}")
endforeach()
bracket(directory "${TEST_WORKING_DIRECTORY}")

set(content "")
get_filename_component(program ${TEST_EXECUTABLE} NAME)
set(tests_added 0)
# One CTest test: its name and the filter of the cases it runs, and the
# record file of its process. A process whose every case skipped, or whose
# filter named only disabled cases, ends with the test mains' skip code
# (tests/testsupport/TestOutcome.h), and counts as skipped.
function(add_one name filter)
  math(EXPR tests_added "${tests_added} + 1")
  set(tests_added ${tests_added} PARENT_SCOPE)
  bracket(quoted_name "${name}")
  bracket(quoted_filter "--gtest_filter=${filter}")
  set(environment ${TEST_ENVIRONMENT})
  list(REMOVE_ITEM environment "")
  list(APPEND environment "EMI_TEST_RECORD=${TEST_RECORDS}/${program}-${tests_added}")
  bracket(environment "${environment}")
  set(shares ${processor_shares})
  if("${name}" IN_LIST waiting_tests)
    set(shares ${shares_${name}})
  endif()
  set(processors 2)
  if(shares LESS_EQUAL half_shares)
    set(processors 1)
  endif()
  string(APPEND content
    "add_test(${quoted_name}${command} ${quoted_filter})\n"
    "set_tests_properties(${quoted_name} PROPERTIES WORKING_DIRECTORY ${directory}"
    " SKIP_RETURN_CODE 77 PROCESSORS ${processors} RESOURCE_GROUPS processors:${shares}"
    " ENVIRONMENT ${environment}${properties})\n")
  set(content "${content}" PARENT_SCOPE)
endfunction()

# The listing: a suite's line ("Suite." with an optional "  # TypeParam"
# note), then its cases indented ("  Case" with an optional "  # GetParam"
# note). It is read a line at a time, never as a CMake list: a printed
# parameter may hold the brackets and semicolons that split such a list.
# Names are GoogleTest's (letters, digits, '_', '/'), so that they go into
# CMake lists and filters as they are; a case of another name is not read,
# and the count of cases written fails the build.
set(suites)
set(rest "${listing}")
while(NOT rest STREQUAL "")
  string(FIND "${rest}" "\n" end)
  if(end EQUAL -1)
    set(line "${rest}")
    set(rest "")
  else()
    string(SUBSTRING "${rest}" 0 ${end} line)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" ${end} -1 rest)
  endif()
  string(FIND "${line}" "  #" note)
  if(NOT note EQUAL -1)
    string(SUBSTRING "${line}" 0 ${note} line)
  endif()
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite})
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)$" AND DEFINED suite)
    list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
  endif()
endwhile()

# A short suite (under the long length in the record, or not in it) runs
# with up to three other short suites of the program in one process, named
# after its suites joined by "+", so that a name still matches each suite.
set(suites_per_process 4)
set(bundle_names)
set(bundle_filters)
set(bundle_left_out)
function(flush_bundle)
  if(bundle_names)
    string(REPLACE ";" "+" name "${bundle_names}")
    string(REPLACE ";" ":" filter "${bundle_filters}")
    if(bundle_left_out)
      string(REPLACE ";" ":" others "${bundle_left_out}")
      string(APPEND filter "-${others}")
    endif()
    add_one("${name}" "${filter}")
  endif()
  set(content "${content}" PARENT_SCOPE)
  set(tests_added ${tests_added} PARENT_SCOPE)
  set(bundle_names PARENT_SCOPE)
  set(bundle_filters PARENT_SCOPE)
  set(bundle_left_out PARENT_SCOPE)
endfunction()

set(cases_written 0)
foreach(suite IN LISTS suites)
  set(grouped)
  set(alone)
  list(LENGTH cases_${suite} count)
  math(EXPR cases_written "${cases_written} + ${count}")
  foreach(case IN LISTS cases_${suite})
    if(TEST_EACH_CASE OR "${suite}.${case}" IN_LIST long_cases)
      list(APPEND alone "${suite}.${case}")
    else()
      list(APPEND grouped "${suite}.${case}")
    endif()
  endforeach()
  foreach(name IN LISTS alone)
    add_one("${name}" "${name}")
  endforeach()
  if(NOT grouped)
    continue()
  endif()
  if("${suite}" IN_LIST long_cases)
    if(alone)
      string(REPLACE ";" ":" others "${alone}")
      add_one("${suite}" "${suite}.*-${others}")
    else()
      add_one("${suite}" "${suite}.*")
    endif()
    continue()
  endif()
  list(APPEND bundle_names "${suite}")
  list(APPEND bundle_filters "${suite}.*")
  list(APPEND bundle_left_out ${alone})
  list(LENGTH bundle_names bundled)
  if(bundled EQUAL suites_per_process)
    flush_bundle()
  endif()
endforeach()
flush_bundle()

file(READ ${json_listing} json)
string(JSON cases_listed GET "${json}" tests)
if(NOT cases_written EQUAL cases_listed)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists ${cases_listed} cases, but its tests "
                      "run ${cases_written}: a line of its listing was not read")
endif()
file(WRITE ${CTEST_FILE} "${content}")
