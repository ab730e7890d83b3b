# Precompiled headers: the standard library, Qt Widgets and GoogleTest headers
# that most units include are parsed once per kind of target instead of once
# per unit.
#
# emi_precompile_headers() runs after every target is defined. It sorts the
# compiled targets by what decides whether a precompiled header fits them
# (position-independent or position-independent-executable code; Qt Widgets,
# GoogleTest and QT_NO_KEYWORDS in reach), makes one small object library per
# kind that precompiles the headers its kind can see, and lets each target
# reuse that library's header. The compiler checks each use and parses the
# headers as text where a header does not fit (-Winvalid-pch says so), so a
# wrong sort costs time, never a wrong build. Project headers stay out: they
# change too often to be in every unit. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
# builds without them (and shows a unit that misses an include of its own).
#
# With ccache, a precompiled header needs -fpch-preprocess and these
# sloppiness settings to be cached, and to be reused from a clone elsewhere
# (ccache's manual, "Precompiled headers"); the launcher sets them, keeping
# the locale setting that scripts/test uses.

set(EMI_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstdio>
  <cstdlib> <cstring> <deque> <exception> <filesystem> <fstream> <functional> <limits> <map>
  <memory> <mutex> <optional> <set> <sstream> <stdexcept> <string> <string_view> <thread>
  <utility> <vector>)
set(EMI_PCH_QT
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox> <QHBoxLayout>
  <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QListWidget> <QLocale> <QMouseEvent> <QPainter>
  <QPlainTextEdit> <QPointer> <QPushButton> <QRadioButton> <QTimer> <QVBoxLayout> <QWidget>)
set(EMI_PCH_GTEST <gmock/gmock.h> <gtest/gtest.h>)

if(CCACHE_PROGRAM AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  set(emi_ccache_launcher ${CMAKE_COMMAND} -E env
    CCACHE_SLOPPINESS=locale,pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${emi_ccache_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${emi_ccache_launcher})
  add_compile_options(-fpch-preprocess)
endif()

# Every target defined in <dir> and its sub-folders, into <out>.
function(_emi_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _emi_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The names whose usage requirements reach <target> (what it links, and what
# those link in their interfaces), into <out>. Imported targets (Qt6::Widgets,
# GTest::gtest) are found by name: they are visible only in the folders that
# looked them up.
function(_emi_link_closure target out)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen ${target})
  while(pending)
    list(POP_FRONT pending item)
    if(item IN_LIST seen OR item MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET "${item}")
      get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND pending ${interface})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Whether a target of <closure> turns Qt's keyword macros off for those that
# link it, into <out>.
function(_emi_keywords_off closure out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(item IN LISTS closure)
    if(TARGET "${item}")
      get_target_property(defines ${item} INTERFACE_COMPILE_DEFINITIONS)
      if(defines AND "QT_NO_KEYWORDS" IN_LIST defines)
        set(${out} TRUE PARENT_SCOPE)
      endif()
    endif()
  endforeach()
endfunction()

# The kind of <target> as a name, into <out>; empty when it gets no header.
function(_emi_pch_kind target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY)$")
    return()
  endif()
  # Targets with compile options of their own (the fuzzers) stay as they are.
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_property(common_options DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY COMPILE_OPTIONS)
  if(NOT "${options}" STREQUAL "${common_options}")
    return()
  endif()
  _emi_link_closure(${target} closure)
  set(kind pic)
  # Executables are position-independent executables unless Qt asks for
  # position-independent code (its interface adds -fPIC).
  set(qt ${closure})
  list(FILTER qt INCLUDE REGEX "^Qt6::")
  if(type STREQUAL "EXECUTABLE" AND NOT qt)
    set(kind pie)
  endif()
  if(Qt6::Widgets IN_LIST closure)
    string(APPEND kind _qt)
    _emi_keywords_off("${closure}" keywords_off)
    if(keywords_off)
      string(APPEND kind _nokeywords)
    endif()
  endif()
  set(gtest ${closure})
  list(FILTER gtest INCLUDE REGEX "^GTest::")
  if(gtest)
    string(APPEND kind _gtest)
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# The object library that precompiles the headers of <kind>.
function(_emi_pch_donor kind)
  set(donor emi_pch_${kind})
  set(source ${PROJECT_BINARY_DIR}/pch/${kind}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled headers of ${kind} targets.\n")
  add_library(${donor} OBJECT ${source})
  set(headers ${EMI_PCH_STD})
  if(kind MATCHES "^pie")
    set_target_properties(${donor} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${donor} PRIVATE -fPIE)
  endif()
  if(kind MATCHES "_qt")
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    target_link_libraries(${donor} PRIVATE Qt6::Widgets)
    list(APPEND headers ${EMI_PCH_QT})
  endif()
  if(kind MATCHES "_nokeywords")
    target_compile_definitions(${donor} PRIVATE QT_NO_KEYWORDS)
  endif()
  if(kind MATCHES "_gtest")
    find_package(GTest REQUIRED)
    target_link_libraries(${donor} PRIVATE GTest::gmock GTest::gtest)
    list(APPEND headers ${EMI_PCH_GTEST})
  endif()
  target_precompile_headers(${donor} PRIVATE ${headers})
endfunction()

function(emi_precompile_headers)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  _emi_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    _emi_pch_kind(${target} kind)
    if(NOT kind)
      continue()
    endif()
    if(NOT TARGET emi_pch_${kind})
      _emi_pch_donor(${kind})
    endif()
    target_precompile_headers(${target} REUSE_FROM emi_pch_${kind})
  endforeach()
endfunction()
