# The folder where each test process keeps the record of its cases (see
# tests/testsupport/CaseRun.h); scripts/cases-not-run reads it.
set(EMI_TEST_RECORDS ${PROJECT_BINARY_DIR}/Testing/Cases)

# emi_add_test(<name> [REAL_DISPLAY] [EACH_CASE] [SOURCES <files...>] LIBS <targets...>
#              [ENVIRONMENT <k=v...>])
# One GoogleTest binary per library or area. Once it is linked, its cases are
# listed and CTest gets a test for each long suite, one for up to four short
# suites, and one for each long case (cmake/EmiTestGroups.cmake); with
# EACH_CASE a test for each case. Without SOURCES, every *.cpp of the
# calling folder is taken. The cases run on the
# offscreen platform; with REAL_DISPLAY on the X server that EMI_TEST_DISPLAY
# names (scripts/test starts one), one at a time, and without it they skip.
# A CMAKE_CROSSCOMPILING_EMULATOR set where the test is added runs each test
# process. EMI_TEST_EACH_CASE gives every case a test of its own, to measure
# how long each takes.
function(emi_add_test name)
  cmake_parse_arguments(T "REAL_DISPLAY;EACH_CASE" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  set(platform offscreen)
  set(display_lock)
  if(T_REAL_DISPLAY)
    # One display and one window manager: real-display cases run one at a
    # time, so that no other test's window takes the activation and focus.
    set(platform xcb)
    set(display_lock emi_real_display)
  endif()
  if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
  endif()
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock testsupport_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The cases are listed right after the program is linked, in parallel with
  # the rest of the build, rather than one program after another when CTest
  # starts.
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
  set(args_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests_args.cmake)
  set(each_case OFF)
  if(T_EACH_CASE OR EMI_TEST_EACH_CASE)
    set(each_case ON)
  endif()
  file(GENERATE OUTPUT ${args_file} CONTENT
"set(TEST_EXECUTABLE [==[$<TARGET_FILE:${name}>]==])
set(TEST_EMULATOR [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==])
set(TEST_ENVIRONMENT [==[QT_QPA_PLATFORM=${platform};${T_ENVIRONMENT}]==])
set(TEST_RESOURCE_LOCK [==[${display_lock}]==])
set(TEST_WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(TEST_COSTS [==[${PROJECT_SOURCE_DIR}/tests/CTestCostData.txt]==])
set(TEST_WAITING [==[${PROJECT_SOURCE_DIR}/tests/CTestWaitingTests.txt]==])
set(TEST_EACH_CASE ${each_case})
set(TEST_RECORDS [==[${EMI_TEST_RECORDS}]==])
set(CTEST_FILE [==[${ctest_file}]==])
")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D ARGS_FILE=${args_file} -P ${PROJECT_SOURCE_DIR}/cmake/EmiTestGroups.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  # They are listed again when the grouping or the kept record changes
  # (ONLY_IF_STALE: not when the link has just listed them).
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_cases.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -D ARGS_FILE=${args_file} -D ONLY_IF_STALE=ON
            -P ${PROJECT_SOURCE_DIR}/cmake/EmiTestGroups.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${args_file} ${PROJECT_SOURCE_DIR}/cmake/EmiTestGroups.cmake
            ${PROJECT_SOURCE_DIR}/tests/CTestCostData.txt
            ${PROJECT_SOURCE_DIR}/tests/CTestWaitingTests.txt
    VERBATIM)
  add_custom_target(${name}_cases ALL DEPENDS ${stamp})
  add_dependencies(${name}_cases ${name})
  set_property(GLOBAL APPEND PROPERTY EMI_TEST_PROGRAMS ${name})
  set_property(GLOBAL APPEND PROPERTY EMI_TEST_CTEST_FILES ${ctest_file})
  set_property(GLOBAL APPEND PROPERTY EMI_TEST_CASES_TARGETS ${name}_cases)
  # A program not built yet shows as one test that fails.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
"if(EXISTS [==[${ctest_file}]==])
  include([==[${ctest_file}]==])
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# emi_check_waiting_tests(): once every test program was added, a step of
# the build that fails when tests/CTestWaitingTests.txt names a test that
# none of the programs' CTest files holds (cmake/EmiWaitingTestsCheck.cmake):
# a test renamed, or a bundle of short suites cut anew, would otherwise hold
# a whole processor that it leaves idle, without a word.
function(emi_check_waiting_tests)
  get_property(ctest_files GLOBAL PROPERTY EMI_TEST_CTEST_FILES)
  get_property(cases_targets GLOBAL PROPERTY EMI_TEST_CASES_TARGETS)
  if(NOT ctest_files)
    return()
  endif()
  set(list_file ${PROJECT_BINARY_DIR}/waiting_tests_check.files)
  string(REPLACE ";" "\n" lines "${ctest_files}")
  file(GENERATE OUTPUT ${list_file} CONTENT "${lines}\n")
  set(stamp ${PROJECT_BINARY_DIR}/waiting_tests_check.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -D WAITING=${PROJECT_SOURCE_DIR}/tests/CTestWaitingTests.txt
            -D CTEST_FILES=${list_file} -P ${PROJECT_SOURCE_DIR}/cmake/EmiWaitingTestsCheck.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${PROJECT_SOURCE_DIR}/tests/CTestWaitingTests.txt
            ${PROJECT_SOURCE_DIR}/cmake/EmiWaitingTestsCheck.cmake ${list_file} ${ctest_files}
    COMMENT "Checking that tests/CTestWaitingTests.txt names only tests there are"
    VERBATIM)
  add_custom_target(waiting_tests_check ALL DEPENDS ${stamp})
  add_dependencies(waiting_tests_check ${cases_targets})
endfunction()

# The targets that a target links, directly or through the libraries it
# links (generator expressions other than $<LINK_ONLY:...> left out), the
# target itself among them; an imported target not seen from here (found
# in another folder) by its name.
function(emi_linked_targets out target)
  set(seen)
  set(queue ${target})
  while(NOT queue STREQUAL "")
    list(POP_FRONT queue next)
    if(next IN_LIST seen)
      continue()
    endif()
    # An imported target found in another folder is named, not followed.
    list(APPEND seen ${next})
    if(NOT TARGET ${next})
      continue()
    endif()
    get_target_property(type ${next} TYPE)
    set(properties INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND properties LINK_LIBRARIES)
    endif()
    foreach(property IN LISTS properties)
      get_target_property(libraries ${next} ${property})
      if(NOT libraries)
        continue()
      endif()
      foreach(library IN LISTS libraries)
        if(library MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
          set(library ${CMAKE_MATCH_1})
        endif()
        if(NOT library MATCHES "[$<>]")
          list(APPEND queue ${library})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# emi_precompiled_test_headers(): once every test program was added, each
# that reads the Qt widgets with the definitions of the precompiled test
# headers (ui_test_headers, tests/testsupport: the Qt widgets, and
# QT_NO_KEYWORDS as the user-interface libraries give it) takes them
# precompiled, instead of parsing them again in each of its batches. The
# compiler takes a precompiled header only where the definitions it was made
# with hold, so a program with other definitions keeps parsing its headers.
function(emi_precompiled_test_headers)
  if(NOT TARGET ui_test_headers)
    return()
  endif()
  get_property(programs GLOBAL PROPERTY EMI_TEST_PROGRAMS)
  foreach(program IN LISTS programs)
    emi_linked_targets(linked ${program})
    if(NOT "Qt6::Widgets" IN_LIST linked)
      continue()
    endif()
    set(no_keywords OFF)
    foreach(target IN LISTS linked)
      if(NOT TARGET ${target})
        continue()
      endif()
      get_target_property(definitions ${target} INTERFACE_COMPILE_DEFINITIONS)
      if("QT_NO_KEYWORDS" IN_LIST definitions)
        set(no_keywords ON)
        break()
      endif()
    endforeach()
    if(NOT no_keywords)
      continue()
    endif()
    target_precompile_headers(${program} REUSE_FROM ui_test_headers)
    # A precompiled header is taken only as the first header a compile
    # reads: the header of emi_test_paths, which the precompiled ones
    # include, is not read before them.
    get_target_property(options ${program} COMPILE_OPTIONS)
    if(NOT options)
      continue()
    endif()
    set(kept)
    list(LENGTH options count)
    set(at 0)
    while(at LESS count)
      list(GET options ${at} option)
      math(EXPR next "${at} + 1")
      if(option STREQUAL "-include" AND next LESS count)
        list(GET options ${next} header)
        if(NOT header STREQUAL "testsupport/BuildPath.h")
          list(APPEND kept -include ${header})
        endif()
        math(EXPR at "${at} + 2")
      else()
        list(APPEND kept "${option}")
        set(at ${next})
      endif()
    endwhile()
    set_property(TARGET ${program} PROPERTY COMPILE_OPTIONS "${kept}")
  endforeach()
endfunction()

# emi_test_programs(<test> <target>...): the programs, plug-ins and libraries
# that a test program starts or loads while it runs. They are built with it,
# but its sources compile without waiting for them: the link of the test
# program waits for their files. (A dependency between the targets would hold
# back every source of the test program until the programs and every library
# they link were built.) A target without a file of its own (a custom target)
# stays a dependency of the test program. For a static test support library,
# the links of the test programs that use it wait for the files.
function(emi_test_programs test)
  get_target_property(test_type ${test} TYPE)
  set(link_depends LINK_DEPENDS)
  if(test_type STREQUAL "STATIC_LIBRARY")
    set(link_depends INTERFACE_LINK_DEPENDS)
  endif()
  foreach(target IN LISTS ARGN)
    # A target not defined yet (in a folder added later) is a program.
    set(type EXECUTABLE)
    if(TARGET ${target})
      get_target_property(type ${target} TYPE)
    endif()
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      set_property(TARGET ${test} APPEND PROPERTY ${link_depends} $<TARGET_FILE:${target}>)
    else()
      add_dependencies(${test} ${target})
    endif()
  endforeach()
endfunction()

# emi_test_paths(<target> <NAME> <path> [<NAME> <path> ...]): defines each NAME
# for the target as the path of a file or folder of the build or the checkout,
# found at run time from the build folder of the running test program
# (tests/testsupport/BuildPath.h). No definition holds an absolute path, so a
# clone at another place compiles to the same objects and the compiler cache
# serves them.
function(emi_test_paths target)
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name path)
    target_compile_definitions(${target} PRIVATE
      "${name}=pBuildPath(\"$<PATH:RELATIVE_PATH,${path},${PROJECT_BINARY_DIR}>\")")
  endwhile()
  target_compile_options(${target} PRIVATE -include testsupport/BuildPath.h)
endfunction()

# emi_add_picture(<name> <sources...>): a program that draws a window or
# dialog offscreen into PNG files, to look at it. No test runs one, so the
# test build leaves them out; `cmake --build <folder> --target pictures`
# builds them all.
function(emi_add_picture name)
  add_executable(${name} EXCLUDE_FROM_ALL ${ARGN})
  if(NOT TARGET pictures)
    add_custom_target(pictures)
  endif()
  add_dependencies(pictures ${name})
endfunction()
