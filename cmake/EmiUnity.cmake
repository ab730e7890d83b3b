# Unity batches that read the same in every checkout.
#
# CMake's own unity build includes each source in its batch by absolute path,
# so a checkout at another path gets other batch texts and the compiler cache
# finds none of them again. emi_unity_batches() writes the batches itself,
# each source included by its path relative to the project root (which goes on
# the target's include path), and turns CMake's own batching off.
#
# Call it once, after every target is defined. It takes the targets whose
# UNITY_BUILD is on and cuts their C and C++ sources, in the target's order, into
# batches of UNITY_BUILD_BATCH_SIZE, written to <target's binary dir>/<target>_unity/
# and rewritten only when their text changes. As in CMake's own unity build, a
# source with SKIP_UNITY_BUILD_INCLUSION or with compile settings of its own is
# compiled alone, and the sources that a target's libraries bring
# (INTERFACE_SOURCES, such as a shared test main) are batched with its own.
# The batched sources stay in the target as HEADER_FILE_ONLY, so that AUTOMOC
# still scans them.
function(emi_unity_batches)
  emi_unity_targets(targets ${PROJECT_SOURCE_DIR})
  set(batched_targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      get_target_property(unity ${target} UNITY_BUILD)
      if(unity)
        emi_unity_batch_target(${target})
        list(APPEND batched_targets ${target})
      endif()
    endif()
  endforeach()
  # Only once every target has taken its sources: several targets can share
  # a source, and a source marked for one would be left out of the next.
  foreach(target IN LISTS batched_targets)
    get_target_property(batched ${target} EMI_UNITY_BATCHED)
    set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
endfunction()

# The targets defined in a folder and in its sub-folders.
function(emi_unity_targets out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    emi_unity_targets(more ${subdir})
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Writes the batches of one target, compiles them in its sources' place and
# records the batched sources in its EMI_UNITY_BATCHED property.
function(emi_unity_batch_target target)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  emi_unity_brought_sources(brought ${target})
  set(batched)
  foreach(language C CXX)
    set(included)
    foreach(source IN LISTS sources brought)
      if(NOT source MATCHES "\\$<")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
        emi_unity_batchable(take ${target} ${source} ${language})
        if(take)
          list(APPEND included ${source})
        endif()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES included)
    emi_unity_write_batches(batches ${target} ${language} "${included}")
    target_sources(${target} PRIVATE ${batches})
    list(APPEND batched ${included})
  endforeach()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF EMI_UNITY_BATCHED "${batched}")
endfunction()

# Whether a source of a target goes into the target's batches of a language.
function(emi_unity_batchable out target source language)
  set(${out} FALSE PARENT_SCOPE)
  get_filename_component(extension ${source} LAST_EXT)
  string(SUBSTRING "${extension}" 1 -1 extension)
  if(NOT extension IN_LIST CMAKE_${language}_SOURCE_FILE_EXTENSIONS)
    return()
  endif()
  foreach(property HEADER_FILE_ONLY SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS
                   COMPILE_FLAGS INCLUDE_DIRECTORIES)
    get_source_file_property(value ${source} TARGET_DIRECTORY ${target} ${property})
    if(value)
      return()
    endif()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

# The INTERFACE_SOURCES that a target's libraries bring to it, their own
# libraries' included, as CMake adds them to the target's sources.
function(emi_unity_brought_sources out target)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen)
  set(brought)
  while(queue)
    list(POP_FRONT queue library)
    if(TARGET ${library} AND NOT library IN_LIST seen)
      list(APPEND seen ${library})
      get_target_property(imported ${library} IMPORTED)
      if(NOT imported)
        get_target_property(sources ${library} INTERFACE_SOURCES)
        get_target_property(libraries ${library} INTERFACE_LINK_LIBRARIES)
        list(APPEND brought ${sources})
        list(APPEND queue ${libraries})
      endif()
    endif()
  endwhile()
  list(FILTER brought EXCLUDE REGEX "-NOTFOUND$")
  set(${out} ${brought} PARENT_SCOPE)
endfunction()

# Writes the batches of a target's sources of one language and returns their
# paths.
function(emi_unity_write_batches out target language sources)
  get_target_property(size ${target} UNITY_BUILD_BATCH_SIZE)
  list(LENGTH sources count)
  if(count EQUAL 0)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  if(NOT size GREATER 0)
    set(size ${count})
  endif()
  string(TOLOWER ${language} extension)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batches)
  math(EXPR last "${count} - 1")
  foreach(first RANGE 0 ${last} ${size})
    list(SUBLIST sources ${first} ${size} batch)
    set(content "/* Unity batch: sources of ${target}, by path from the project root. */\n")
    foreach(source IN LISTS batch)
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      string(APPEND content "#include \"${source}\"\n")
    endforeach()
    math(EXPR index "${first} / ${size}")
    set(file ${binary_dir}/${target}_unity/unity_${index}_${extension}.${extension})
    file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
    list(APPEND batches ${file})
  endforeach()
  set(${out} ${batches} PARENT_SCOPE)
endfunction()
