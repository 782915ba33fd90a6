# VELMOR_COVERAGE=ON: the host programs record which lines and branches ran
# (Clang's source-based coverage), each run into a profile file of its own
# under <build>/coverage/profiles/, wherever it was started from, so that no
# run leaves a file in the source tree. The target coverage_report merges
# them and reports the coverage of our sources (the preset coverage runs it
# after its tests).
option(VELMOR_COVERAGE "Build the host programs for source-based coverage (Clang)" OFF)
if(VELMOR_COVERAGE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELMOR_COVERAGE needs Clang (the preset coverage uses it), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  set(VELMOR_COVERAGE_DIR ${CMAKE_BINARY_DIR}/coverage)
  add_compile_options(-fprofile-instr-generate=${VELMOR_COVERAGE_DIR}/profiles/%m-%p.profraw -fcoverage-mapping)
  add_link_options(-fprofile-instr-generate=${VELMOR_COVERAGE_DIR}/profiles/%m-%p.profraw)
endif()

# velmor_coverage_report(): called once, after every program is defined.
function(velmor_coverage_report)
  if(NOT VELMOR_COVERAGE)
    return()
  endif()
  include(${PROJECT_SOURCE_DIR}/cmake/LlvmVersion.cmake)
  # Every executable of the tree: each may have run and left a profile.
  set(programs "")
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        string(APPEND programs "$<TARGET_FILE:${target}>\n")
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
  # A file, not a command-line list: the shell that runs the command would
  # take each ';' for the end of a command.
  file(GENERATE OUTPUT ${VELMOR_COVERAGE_DIR}/programs.txt CONTENT "${programs}")
  add_custom_target(coverage_report
    COMMAND ${CMAKE_COMMAND} -DLLVM_MAJOR=${VELMOR_LLVM_MAJOR} -DCOVERAGE_DIR=${VELMOR_COVERAGE_DIR}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CoverageReport.cmake
    USES_TERMINAL
    COMMENT "Coverage of the sources by the runs recorded in ${VELMOR_COVERAGE_DIR}/profiles")
endfunction()
