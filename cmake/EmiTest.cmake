# emi_add_test(<name> [REAL_DISPLAY] [SOURCES <files...>] LIBS <targets...> [ENVIRONMENT <k=v...>])
# One GoogleTest binary per library or area; CTest discovers its cases.
# Without SOURCES, every *.cpp of the calling folder is taken. The cases run
# on the offscreen platform; with REAL_DISPLAY on the X server that
# EMI_TEST_DISPLAY names (scripts/test starts one), one at a time, and
# without it they skip.
include(GoogleTest)

function(emi_add_test name)
  cmake_parse_arguments(T "REAL_DISPLAY" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  set(platform offscreen)
  set(display_lock)
  if(T_REAL_DISPLAY)
    # One display and one window manager: real-display cases run one at a
    # time, so that no other test's window takes the activation and focus.
    set(platform xcb)
    set(display_lock RESOURCE_LOCK emi_real_display)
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
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The cases are listed right after the program is linked, in parallel with
  # the rest of the build, rather than one program after another when CTest
  # starts.
  gtest_discover_tests(${name}
    DISCOVERY_MODE POST_BUILD
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${platform};${T_ENVIRONMENT}" ${display_lock})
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
