# emi_add_library(<name> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# A shared library of every *.cpp in the calling folder (not its sub-folders,
# which hold companions such as ui/).
function(emi_add_library name)
  cmake_parse_arguments(L "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} SHARED ${sources})
    target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# emi_install_drivers(<program>): installs the instrument drivers in "drivers"
# beside the program (the simulated receiver with its INI file), copied again
# whenever they change.
function(emi_install_drivers program)
  set(drivers ${CMAKE_CURRENT_BINARY_DIR}/drivers)
  add_custom_command(
    OUTPUT ${drivers}/ZR-Simulator.so ${drivers}/ZR-Simulator.ini
    COMMAND ${CMAKE_COMMAND} -E make_directory ${drivers}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:zr_simulator> ${drivers}/ZR-Simulator.so
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/src/drivers/ZR-Simulator.ini
      ${drivers}/ZR-Simulator.ini
    DEPENDS zr_simulator ${PROJECT_SOURCE_DIR}/src/drivers/ZR-Simulator.ini
    COMMENT "Installing the drivers of ${program}"
    VERBATIM)
  add_custom_target(${program}_drivers DEPENDS ${drivers}/ZR-Simulator.so ${drivers}/ZR-Simulator.ini)
  add_dependencies(${program} ${program}_drivers)
endfunction()
