# Reads CMakePresets.json (and CMakeUserPresets.json, when there is one), so
# that what a preset says is written there alone: the build's own CMake
# (include this file) and the scripts (cmake -P this file) ask it here.
#
# As a script:
#   cmake -DPRESET=NAME -DQUERY=binaryDir -P cmake/Presets.cmake
#       the build folder of the configure preset NAME, as an absolute path
#   cmake -DPRESET=NAME -DQUERY=cache -DVARIABLE=VAR -P cmake/Presets.cmake
#       the cache variable VAR that the configure preset NAME sets (empty
#       when it sets none)
#   cmake -DPRESET=NAME -DQUERY=steps -P cmake/Presets.cmake
#       the steps of the workflow preset NAME, one "TYPE PRESET" a line
# A preset's field comes from the preset itself or else from the presets it
# inherits, the first one named first, as CMake resolves them.

set(velmor_presets_source_dir ${CMAKE_CURRENT_LIST_DIR}/..)
get_filename_component(velmor_presets_source_dir ${velmor_presets_source_dir} ABSOLUTE)

# velmor_preset_find(KIND NAME OUT): the JSON object of the preset NAME of
# KIND (configure, build, test, workflow), or fails.
function(velmor_preset_find kind name out)
  foreach(file CMakePresets.json CMakeUserPresets.json)
    set(path ${velmor_presets_source_dir}/${file})
    if(NOT EXISTS ${path})
      continue()
    endif()
    file(READ ${path} json)
    string(JSON count ERROR_VARIABLE error LENGTH "${json}" ${kind}Presets)
    if(error)
      continue()
    endif()
    if(count EQUAL 0)
      continue()
    endif()
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      string(JSON preset_name GET "${json}" ${kind}Presets ${index} name)
      if(preset_name STREQUAL name)
        string(JSON preset GET "${json}" ${kind}Presets ${index})
        set(${out} "${preset}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  message(FATAL_ERROR "No ${kind} preset '${name}' in CMakePresets.json")
endfunction()

# velmor_preset_field(KIND NAME OUT KEY...): the member KEY... of the preset
# or of the first preset it inherits that has it; OUT is left empty (and
# OUT_FOUND false) when none has it. Objects and arrays come back as JSON.
function(velmor_preset_field kind name out)
  velmor_preset_find(${kind} ${name} preset)
  string(JSON value ERROR_VARIABLE error GET "${preset}" ${ARGN})
  if(NOT error)
    set(${out} "${value}" PARENT_SCOPE)
    set(${out}_FOUND TRUE PARENT_SCOPE)
    return()
  endif()
  set(parents "")
  string(JSON inherits ERROR_VARIABLE error GET "${preset}" inherits)
  if(NOT error)
    string(JSON type TYPE "${preset}" inherits)
    if(type STREQUAL "ARRAY")
      string(JSON count LENGTH "${preset}" inherits)
      if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(index RANGE ${last})
          string(JSON parent GET "${preset}" inherits ${index})
          list(APPEND parents ${parent})
        endforeach()
      endif()
    else()
      set(parents ${inherits})
    endif()
  endif()
  foreach(parent IN LISTS parents)
    velmor_preset_field(${kind} ${parent} value ${ARGN})
    if(value_FOUND)
      set(${out} "${value}" PARENT_SCOPE)
      set(${out}_FOUND TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
  set(${out}_FOUND FALSE PARENT_SCOPE)
endfunction()

# velmor_preset_binary_dir(NAME OUT): the build folder of the configure
# preset NAME, with the macros a folder's path may use expanded.
function(velmor_preset_binary_dir name out)
  velmor_preset_field(configure ${name} dir binaryDir)
  if(NOT dir_FOUND)
    message(FATAL_ERROR "The configure preset '${name}' names no binaryDir")
  endif()
  get_filename_component(source_dir_name ${velmor_presets_source_dir} NAME)
  get_filename_component(source_parent_dir ${velmor_presets_source_dir} DIRECTORY)
  string(REPLACE "\${sourceDir}" "${velmor_presets_source_dir}" dir "${dir}")
  string(REPLACE "\${sourceParentDir}" "${source_parent_dir}" dir "${dir}")
  string(REPLACE "\${sourceDirName}" "${source_dir_name}" dir "${dir}")
  string(REPLACE "\${presetName}" "${name}" dir "${dir}")
  if(dir MATCHES "\\$")
    message(FATAL_ERROR "The binaryDir of the preset '${name}' uses a macro not expanded here: ${dir}")
  endif()
  get_filename_component(dir "${dir}" ABSOLUTE BASE_DIR ${velmor_presets_source_dir})
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# velmor_preset_cache_variable(NAME VARIABLE OUT): the value the configure
# preset NAME gives the cache variable, empty when it gives none.
function(velmor_preset_cache_variable name variable out)
  velmor_preset_field(configure ${name} value cacheVariables ${variable})
  if(value_FOUND AND value MATCHES "^[ \t\n]*{")
    string(JSON value GET "${value}" value)
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT PRESET OR NOT QUERY)
    message(FATAL_ERROR "usage: cmake -DPRESET=NAME -DQUERY=binaryDir|cache|steps [-DVARIABLE=VAR] -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  if(QUERY STREQUAL "binaryDir")
    velmor_preset_binary_dir(${PRESET} answer)
  elseif(QUERY STREQUAL "cache")
    velmor_preset_cache_variable(${PRESET} "${VARIABLE}" answer)
  elseif(QUERY STREQUAL "steps")
    velmor_preset_find(workflow ${PRESET} workflow)
    string(JSON count LENGTH "${workflow}" steps)
    math(EXPR last "${count} - 1")
    set(answer "")
    foreach(index RANGE ${last})
      string(JSON type GET "${workflow}" steps ${index} type)
      string(JSON step GET "${workflow}" steps ${index} name)
      string(APPEND answer "${type} ${step}\n")
    endforeach()
    string(STRIP "${answer}" answer)
  else()
    message(FATAL_ERROR "QUERY is '${QUERY}', not binaryDir, cache or steps")
  endif()
  # To standard output, for the scripts (message() writes to standard error).
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${answer}")
endif()
