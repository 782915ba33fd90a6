# cmake -DRECORD=FILE -DSTAGE=DIR -DZIP=FILE -DWINE_DIR=DIR -DSOURCE_DIR=DIR -P Pack.cmake
# Packs the test bundle: the folders and tests that RECORD names (written by
# cmake/TestBundle.cmake at configure time) are copied into STAGE with
# run-tests.exe, a manifest.txt for it (its format is described at the top
# of RunTests.cpp) and a README.txt, and zipped into ZIP. GoogleTest programs
# become one test per suite, listed as CTest lists them (WineTestDiscovery,
# whose lists in WINE_DIR the test run has just brought up to date).
cmake_minimum_required(VERSION 3.25)
foreach(var RECORD STAGE ZIP WINE_DIR SOURCE_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "Pack.cmake needs -D${var}=...")
  endif()
endforeach()
set(VELMOR_WINE_DIR ${WINE_DIR})
include(${SOURCE_DIR}/cmake/WineTestDiscovery.cmake)

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
set(tab "\t")

# A manifest field holds no tab and no line break; a list is joined by SEPARATOR.
function(field out separator)
  foreach(part IN LISTS ARGN)
    if(part MATCHES "[\t\r\n]")
      message(FATAL_ERROR "A tab or a line break in a manifest field: ${part}")
    endif()
  endforeach()
  list(JOIN ARGN "${separator}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# First the folders, whatever order the record has them in.
function(velmor_bundle_folder folder from)
  if(NOT IS_DIRECTORY ${from})
    message(FATAL_ERROR "The bundle's folder ${folder} comes from ${from}, which the test run has not made")
  endif()
  file(COPY ${from}/ DESTINATION ${STAGE}/${folder})
  set_property(GLOBAL PROPERTY bundle_folder_${folder} ${from})
endfunction()
function(velmor_bundle_program)
endfunction()
function(velmor_bundle_linux_only)
endfunction()
include(${RECORD})

function(velmor_bundle_folder)
endfunction()
function(velmor_bundle_program name folder exe timeout suites labels needs suite_needs environment args)
  get_property(from GLOBAL PROPERTY bundle_folder_${folder})
  if(NOT from OR NOT EXISTS ${from}/${exe})
    message(FATAL_ERROR "The test ${name} runs ${folder}/${exe}, which the bundle does not hold")
  endif()
  foreach(entry IN LISTS environment)
    if(entry MATCHES "[ ]" OR NOT entry MATCHES "^[^=]+=")
      message(FATAL_ERROR "The test ${name} sets '${entry}': the manifest takes VAR=VALUE without blanks")
    endif()
  endforeach()
  set(found "")
  if(suites)
    velmor_wine_suites(${from}/${exe} found)
  endif()
  # A program that cannot be listed runs whole, as CTest runs it.
  if(NOT found)
    set(found "-")
  endif()
  foreach(suite IN LISTS suite_needs)
    string(REGEX REPLACE ":.*" "" suite "${suite}")
    if(found STREQUAL "-" OR NOT suite IN_LIST found)
      message(FATAL_ERROR "${name} gives the suite ${suite} needs of its own, but ${exe} has no such suite")
    endif()
  endforeach()
  foreach(suite IN LISTS found)
    set(test_name ${name})
    set(test_needs ${needs})
    set(test_args ${args})
    if(NOT suite STREQUAL "-")
      string(APPEND test_name .${suite})
      list(APPEND test_args --gtest_filter=${suite}.*)
      foreach(entry IN LISTS suite_needs)
        if(entry MATCHES "^${suite}:(.+)$")
          list(APPEND test_needs ${CMAKE_MATCH_1})
        endif()
      endforeach()
      list(REMOVE_DUPLICATES test_needs)
    endif()
    field(label_field "," ${labels})
    field(need_field "," ${test_needs})
    field(env_field " " ${environment})
    field(arg_fields "${tab}" ${exe} ${test_args})
    field(head "${tab}" test ${test_name} ${folder} ${timeout})
    set_property(GLOBAL APPEND_STRING PROPERTY bundle_tests
      "${head}${tab}${label_field}${tab}${need_field}${tab}${env_field}${tab}${arg_fields}\n")
  endforeach()
endfunction()
function(velmor_bundle_linux_only name reason)
  field(reason_field " " "${reason}")
  set_property(GLOBAL APPEND_STRING PROPERTY bundle_linux_only "linux-only${tab}${name}${tab}${reason_field}\n")
endfunction()
include(${RECORD})
velmor_wine_listing_done()

get_property(tests GLOBAL PROPERTY bundle_tests)
get_property(linux_only GLOBAL PROPERTY bundle_linux_only)
file(WRITE ${STAGE}/manifest.txt
  "# The tests of this bundle, for run-tests.exe. Fields are separated by tabs:\n"
  "# test NAME FOLDER SECONDS LABELS NEEDS ENVIRONMENT PROGRAM [ARGUMENT...]\n"
  "# linux-only NAME REASON: a test of the build machine, not in this bundle.\n"
  "${tests}${linux_only}")
file(WRITE ${STAGE}/README.txt
  "Velmor Launcher's Windows tests. In an administrator's command prompt, on a\r\n"
  "throwaway machine with a desktop (they change settings of the whole system):\r\n"
  "    run-tests.exe --throwaway\r\n"
  "Elsewhere, leave those tests out: run-tests.exe --exclude-label system\r\n"
  "Each test's output and junit.xml go to results\\. run-tests.exe --help tells more.\r\n")
get_property(bin GLOBAL PROPERTY bundle_folder_bin)
file(COPY ${bin}/run-tests.exe DESTINATION ${STAGE})

get_filename_component(dist ${ZIP} DIRECTORY)
file(MAKE_DIRECTORY ${dist})
file(GLOB entries RELATIVE ${STAGE} ${STAGE}/*)
list(SORT entries)
file(REMOVE ${ZIP} ${ZIP}.part)
# Zip times are local times: one fixed time gives the same bytes everywhere.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CMAKE_COMMAND} -E tar cf ${ZIP}.part --format=zip
                        "--mtime=2000-01-01 00:00:00" -- ${entries}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Could not zip ${STAGE} into ${ZIP}")
endif()
file(RENAME ${ZIP}.part ${ZIP})

string(REGEX MATCHALL "(^|\n)test\t" counted "${tests}")
string(REGEX MATCHALL "(^|\n)linux-only\t" listed "${linux_only}")
list(LENGTH counted count)
list(LENGTH listed linux_count)
file(SIZE ${ZIP} size)
math(EXPR kib "${size} / 1024")
message(STATUS "${ZIP}: ${count} tests, ${linux_count} Linux-only tests listed, ${kib} KiB")
