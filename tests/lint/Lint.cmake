# Runs one static analyser over our own translation units of one or more
# builds and fails on any finding (cmake -P, from the lint tests):
#   -DTOOL=clang-tidy|cppcheck   -DTOOL_PROGRAM=path of the analyser
#   -DSOURCE_DIR=the source tree -DWORK_DIR=a folder of its own
#   -DDATABASES=compile_commands.json files (a list)
#   -DJOBS=parallel runs         -DPLATFORM=host|windows (cppcheck's target)
#   -DEXPECT=regular expressions (a list): for a canary, the run must fail and
#            its report match each of them
# Only files under src/, tools/, tests/ and bench/ are analysed: the third
# party sources some builds compile (GoogleTest) are not ours to change. A
# file compiled in two builds is analysed once. The run fails closed: a
# missing database or analyser, or a run left with no file to check, fails.
cmake_minimum_required(VERSION 3.25)
foreach(var TOOL TOOL_PROGRAM SOURCE_DIR WORK_DIR DATABASES JOBS PLATFORM)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "Lint.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${TOOL_PROGRAM}")
  message(FATAL_ERROR "${TOOL} not found ('${TOOL_PROGRAM}'): scripts/install-deps.sh installs it")
endif()

set(own_files "^${SOURCE_DIR}/(src|tools|tests|bench)/.*\\.(cpp|cc)$")
set(entries "")
set(files "")
foreach(database IN LISTS DATABASES)
  if(NOT EXISTS "${database}")
    message(FATAL_ERROR "${database} is missing: build that folder first")
  endif()
  file(READ "${database}" json)
  string(JSON count LENGTH "${json}")
  if(count EQUAL 0)
    continue()
  endif()
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON file GET "${json}" ${index} file)
    if(NOT file MATCHES "${own_files}" OR file IN_LIST files)
      continue()
    endif()
    list(APPEND files "${file}")
    string(JSON entry GET "${json}" ${index})
    if(entries STREQUAL "")
      set(entries "${entry}")
    else()
      string(APPEND entries ",\n${entry}")
    endif()
  endforeach()
endforeach()
list(LENGTH files file_count)
if(file_count EQUAL 0)
  message(FATAL_ERROR "No file of ours in ${DATABASES}: nothing was checked")
endif()

# One database of exactly the files to check: both analysers read it.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/compile_commands.json" "[\n${entries}\n]\n")
list(JOIN files "\n" file_lines)
file(WRITE "${WORK_DIR}/files.txt" "${file_lines}\n")

if(TOOL STREQUAL "clang-tidy")
  # The configuration is named, not searched for: without it clang-tidy would
  # run its default checks and turn no finding into an error.
  set(config "${SOURCE_DIR}/.clang-tidy")
  if(NOT EXISTS "${config}")
    message(FATAL_ERROR "${config} is missing")
  endif()
  execute_process(
    COMMAND xargs -a "${WORK_DIR}/files.txt" -d "\n" -n 1 -P ${JOBS}
            "${TOOL_PROGRAM}" --quiet "--config-file=${config}" -p "${WORK_DIR}"
    RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
  # Each file's count of warnings in system headers, which are not ours.
  string(REGEX REPLACE "[0-9]+ warnings? (and [0-9]+ errors? )?generated\\.\n" "" report "${report}")
elseif(TOOL STREQUAL "cppcheck")
  set(options --enable=warning,performance,portability --inline-suppr --std=c++20
      --library=googletest --error-exitcode=1 -j ${JOBS})
  if(PLATFORM STREQUAL "windows")
    list(APPEND options --platform=win32W --library=windows)
  endif()
  execute_process(
    COMMAND "${TOOL_PROGRAM}" ${options} "--project=${WORK_DIR}/compile_commands.json"
    RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
  # Its progress proves that it went through every file; only the findings
  # are worth showing.
  foreach(file IN LISTS files)
    string(FIND "${report}" "Checking ${file} ..." at)
    if(at EQUAL -1)
      message(FATAL_ERROR "cppcheck did not check ${file}:\n${report}")
    endif()
  endforeach()
  string(REGEX REPLACE "(^|\n)(Checking [^\n]*|[0-9]+/[0-9]+ files checked[^\n]*)" "" report "${report}")
else()
  message(FATAL_ERROR "TOOL is '${TOOL}', not clang-tidy or cppcheck")
endif()

message("${report}")

if(DEFINED EXPECT)
  foreach(expected IN LISTS EXPECT)
    if(NOT report MATCHES "${expected}")
      message(FATAL_ERROR "${TOOL} did not report '${expected}': it no longer finds what it should")
    endif()
  endforeach()
  if(result EQUAL 0)
    message(FATAL_ERROR "${TOOL} reported its findings but succeeded: a finding would not fail the lint")
  endif()
  message(STATUS "${TOOL}: the canary's findings reported, and the run failed on them")
  return()
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed (${result}) on the ${file_count} files of ${DATABASES}: see above")
endif()
message(STATUS "${TOOL}: ${file_count} files, no finding")
