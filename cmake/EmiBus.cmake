# D-Bus services and their tests: interfaces generated from XML by
# sdbus-c++-xml2cpp, activation files in the build tree's service folder, and
# test binaries whose cases each run on a private session bus that activates
# services from that folder.
find_package(sdbus-c++ 1.2 REQUIRED)
find_program(EMI_SDBUS_XML2CPP sdbus-c++-xml2cpp REQUIRED)
find_program(EMI_DBUS_RUN_SESSION dbus-run-session REQUIRED)

set(EMI_BUS_DIR ${PROJECT_BINARY_DIR}/bus)
set(EMI_BUS_SERVICE_DIR ${EMI_BUS_DIR}/services)
file(MAKE_DIRECTORY ${EMI_BUS_SERVICE_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/bus/session.conf.in ${EMI_BUS_DIR}/session.conf @ONLY)
foreach(runner run-on-private-bus run-in-empty-home)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/bus/${runner}.in ${EMI_BUS_DIR}/${runner} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

# emi_bus_interface(<target> XML <file> [ADAPTOR] [PROXY])
# Generates <name>Adaptor.h and/or <name>Proxy.h from the XML (name: the file
# name without extension) for <target>, included as "<target>/<name>Proxy.h".
function(emi_bus_interface target)
  cmake_parse_arguments(B "ADAPTOR;PROXY" "XML" "" ${ARGN})
  get_filename_component(name ${B_XML} NAME_WE)
  get_filename_component(xml ${B_XML} ABSOLUTE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/generated/${target})
  set(outputs)
  set(options)
  # The generator makes the include guard of the path it is given: a path
  # from the generated folder keeps the build folder's location out of the
  # headers, and so out of the compiler cache's keys.
  if(B_ADAPTOR)
    list(APPEND outputs ${dir}/${name}Adaptor.h)
    list(APPEND options --adaptor=${target}/${name}Adaptor.h)
  endif()
  if(B_PROXY)
    list(APPEND outputs ${dir}/${name}Proxy.h)
    list(APPEND options --proxy=${target}/${name}Proxy.h)
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${EMI_SDBUS_XML2CPP} ${xml} ${options} > /dev/null
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/generated
    DEPENDS ${xml}
    COMMENT "Generating the bus interface code of ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${outputs})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
endfunction()

# emi_bus_service(<program target> NAME <bus name>)
# Writes the activation file of the program into the build tree's service
# folder, so that the private test bus starts it on the first call. The
# build's install step (cmake --install, which scripts/run runs before the
# main program starts) registers the program for the user: the program's own
# "-RegServer" writes its activation file into $XDG_DATA_HOME/dbus-1/services
# (~/.local/share/... when unset), naming the program as built, so that the
# user's session bus starts it. A registration that fails ends the step with
# an error.
function(emi_bus_service target)
  cmake_parse_arguments(S "" "NAME" "" ${ARGN})
  file(GENERATE OUTPUT ${EMI_BUS_SERVICE_DIR}/${S_NAME}.service
    CONTENT "[D-BUS Service]\nName=${S_NAME}\nExec='$<TARGET_FILE:${target}>'\n")
  install(CODE "
    message(STATUS \"Registering ${S_NAME}: $<TARGET_FILE:${target}>\")
    execute_process(COMMAND \"$<TARGET_FILE:${target}>\" -RegServer COMMAND_ERROR_IS_FATAL ANY)")
endfunction()

# emi_add_first_start_test(<name> ...): emi_add_test whose cases each run alone as
# on a first start: in an empty home of their own, on a session bus of their
# own with the standard session configuration (run-in-empty-home), which
# activates services only from the user's and the system's service folders.
function(emi_add_first_start_test name)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${EMI_BUS_DIR}/run-in-empty-home)
  emi_add_test(${name} EACH_CASE ${ARGN})
endfunction()

# emi_add_bus_test(<name> ...): emi_add_test whose cases each run alone on a private
# session bus of their own (run-on-private-bus). Run all in one process (by hand,
# or scripts/run-test-programs), each case still starts on a bus without the
# services earlier cases left on it (tests/testsupport/BusServicesEachCase.cpp).
function(emi_add_bus_test name)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${EMI_BUS_DIR}/run-on-private-bus)
  emi_add_test(${name} EACH_CASE ${ARGN})
  if(TARGET ${name})
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/testsupport/BusServicesEachCase.cpp)
  endif()
endfunction()
