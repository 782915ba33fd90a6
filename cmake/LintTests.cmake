# Static analysis as tests (label "lint"): clang-tidy with the checks of
# .clang-tidy and cppcheck, each over our own sources as one build compiles
# them (cmake/Lint.cmake), failing on any finding. The host build's folder
# checks what the host compiles (core, host tools, unit tests); a folder whose
# Windows builds use Clang checks what they compile (launcher, benchmark,
# Windows test programs), since clang-tidy cannot read GCC's commands.
# Each analyser's canary proves it still reports a finding and fails on it.
find_program(VELMOR_CLANG_TIDY NAMES clang-tidy-14 clang-tidy)
find_program(VELMOR_CPPCHECK NAMES cppcheck)
set(velmor_lint_dir ${CMAKE_BINARY_DIR}/lint)

# velmor_lint(NAME PLATFORM DATABASE... [EXPECT regex...])
function(velmor_lint name platform)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DATABASES;EXPECT")
  foreach(tool clang-tidy cppcheck)
    if(tool STREQUAL "clang-tidy")
      set(program ${VELMOR_CLANG_TIDY})
    else()
      set(program ${VELMOR_CPPCHECK})
    endif()
    set(expect "")
    foreach(pattern IN LISTS arg_EXPECT)
      if(pattern MATCHES "^${tool}:(.*)")
        list(APPEND expect "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    set(options -DTOOL=${tool} -DTOOL_PROGRAM=${program} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
        -DWORK_DIR=${velmor_lint_dir}/${tool}.${name} -DJOBS=2 -DPLATFORM=${platform})
    # Lists reach the script whole only with their separators spelled out.
    list(JOIN arg_DATABASES "$<SEMICOLON>" databases)
    list(APPEND options "-DDATABASES=${databases}")
    if(expect)
      list(JOIN expect "$<SEMICOLON>" expect)
      list(APPEND options "-DEXPECT=${expect}")
    endif()
    set(test lint.${tool}.${name})
    add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} ${options} -P ${CMAKE_SOURCE_DIR}/cmake/Lint.cmake)
    set_tests_properties(${test} PROPERTIES LABELS lint PROCESSORS 2 TIMEOUT 1800)
  endforeach()
endfunction()

# The canaries: one file with a finding for each analyser in a header of ours.
set(velmor_canary_db ${velmor_lint_dir}/canary-db/compile_commands.json)
file(WRITE ${velmor_canary_db} "[{
  \"directory\": \"${velmor_lint_dir}\",
  \"command\": \"${CMAKE_CXX_COMPILER} -std=c++20 -I${CMAKE_SOURCE_DIR}/tests -c ${CMAKE_SOURCE_DIR}/tests/lint/canary.cpp\",
  \"file\": \"${CMAKE_SOURCE_DIR}/tests/lint/canary.cpp\"
}]
")
velmor_lint(canary host DATABASES ${velmor_canary_db}
  EXPECT "clang-tidy:tests/lint/canary\\.h:[0-9]+:[0-9]+: error: [a-zA-Z' ]+ .cert-err58-cpp"
         "cppcheck:tests/lint/canary\\.h:[0-9]+:[0-9]+: performance: [a-zA-Z' .]+ .passedByValue.")

if(VELMOR_WINDOWS_COMPILER STREQUAL "clang")
  velmor_lint(windows windows DATABASES
    ${VELMOR_WIN_BINARY_DIR}/compile_commands.json ${VELMOR_WIN_TESTS_BINARY_DIR}/compile_commands.json)
else()
  velmor_lint(host host DATABASES ${CMAKE_BINARY_DIR}/compile_commands.json)
endif()
