# The coverage report (cmake -P, the target coverage_report): merges the
# profiles of every run in COVERAGE_DIR/profiles and reports, for the
# programs listed in COVERAGE_DIR/programs.txt, the coverage of our sources
# under src/ and tools/: a table here and pages in COVERAGE_DIR/html/.
foreach(var LLVM_MAJOR COVERAGE_DIR SOURCE_DIR)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "CoverageReport.cmake: ${var} is not set")
  endif()
endforeach()
foreach(tool profdata cov)
  find_program(llvm_${tool} llvm-${tool}-${LLVM_MAJOR})
  if(NOT llvm_${tool})
    message(FATAL_ERROR "llvm-${tool}-${LLVM_MAJOR} not found: scripts/install-deps.sh installs it")
  endif()
endforeach()
file(GLOB profiles ${COVERAGE_DIR}/profiles/*.profraw)
if(NOT profiles)
  message(FATAL_ERROR "No profile in ${COVERAGE_DIR}/profiles: run the programs first (ctest --preset coverage)")
endif()
list(LENGTH profiles count)
execute_process(COMMAND ${llvm_profdata} merge -sparse ${profiles} -o ${COVERAGE_DIR}/merged.profdata
  COMMAND_ERROR_IS_FATAL ANY)
# The programs that ran: llvm-cov takes the first alone, the others as -object.
file(STRINGS ${COVERAGE_DIR}/programs.txt programs)
set(objects "")
foreach(program IN LISTS programs)
  if(EXISTS ${program})
    if(objects)
      list(APPEND objects -object)
    endif()
    list(APPEND objects ${program})
  endif()
endforeach()
set(options -instr-profile=${COVERAGE_DIR}/merged.profdata ${SOURCE_DIR}/src ${SOURCE_DIR}/tools)
execute_process(COMMAND ${llvm_cov} show ${objects} -format=html -output-dir=${COVERAGE_DIR}/html ${options}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${llvm_cov} report ${objects} ${options} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "${count} profiles merged into ${COVERAGE_DIR}/merged.profdata; the pages: ${COVERAGE_DIR}/html/index.html")
