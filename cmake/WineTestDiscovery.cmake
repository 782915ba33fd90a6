# Read by CTest when it starts, through the wine-tests.cmake that
# cmake/WineTests.cmake generates: registers one test per GoogleTest suite of
# each Windows test program and per prefix. The suites come from the built
# program itself (--gtest_list_tests), run under Wine in a prefix kept for
# listing only (no display needed), and are listed again only when the program
# is newer than its last list. A program that cannot be listed runs whole, as
# one test per prefix, so no test is ever left out.

set(VELMOR_WINE_LIST_DIR ${VELMOR_WINE_DIR}/lists)
set(VELMOR_WINE_LIST_PREFIX ${VELMOR_WINE_DIR}/list-prefix)

# velmor_wine_suites(EXE OUT): the suite names of EXE, listed afresh if needed.
function(velmor_wine_suites exe out)
  get_filename_component(exe_name ${exe} NAME_WE)
  set(list ${VELMOR_WINE_LIST_DIR}/${exe_name}.txt)
  if(NOT EXISTS ${exe})
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  if(NOT EXISTS ${list} OR ${exe} IS_NEWER_THAN ${list})
    file(MAKE_DIRECTORY ${VELMOR_WINE_LIST_DIR})
    # Output to files, not pipes: Wine's services, started with the prefix,
    # keep the descriptors they were given open for as long as they live.
    execute_process(
      COMMAND env -u DISPLAY WINEPREFIX=${VELMOR_WINE_LIST_PREFIX} WINEARCH=win32 WINEDEBUG=-all
              wine ${exe} --gtest_list_tests
      INPUT_FILE /dev/null OUTPUT_FILE ${list}.out ERROR_FILE ${list}.err
      RESULT_VARIABLE rc TIMEOUT 120)
    set_property(GLOBAL PROPERTY VELMOR_WINE_LISTED TRUE)
    if(NOT rc EQUAL 0)
      file(REMOVE ${list} ${list}.out)
      message(WARNING "Could not list the tests of ${exe} (${rc}; see ${list}.err); it runs as one test per prefix.")
      set(${out} "" PARENT_SCOPE)
      return()
    endif()
    file(RENAME ${list}.out ${list})
  endif()
  # A suite line is the suite's name and a full stop, maybe followed by a
  # comment (the type of a typed suite); test lines are indented.
  file(STRINGS ${list} lines)
  set(suites "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "\r$" "" line "${line}")
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
      list(APPEND suites ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${suites} PARENT_SCOPE)
endfunction()

# velmor_wine_program(NAME EXE ENVIRONMENT [ARGS...]): the tests of one
# program; ENVIRONMENT is a list of VAR=VALUE for each of its runs.
function(velmor_wine_program name exe environment)
  velmor_wine_suites(${exe} suites)
  foreach(arch IN LISTS VELMOR_WINE_ARCHES)
    if(NOT suites)
      velmor_wine_test(${name}.${arch} ${arch} "${environment}" ${exe} ${ARGN})
    endif()
    foreach(suite IN LISTS suites)
      velmor_wine_test(${name}.${suite}.${arch} ${arch} "${environment}" ${exe} ${ARGN} --gtest_filter=${suite}.*)
    endforeach()
  endforeach()
endfunction()

# A run in which every test skipped ends with 77 (tests/support/TestMain.cpp)
# and shows as skipped.
function(velmor_wine_test test arch environment exe)
  set(env ${VELMOR_WINE_ENV_${arch}} ${environment})
  add_test(${test} ${VELMOR_ON_DISPLAY_${arch}} ${VELMOR_WINE_RUN} ${VELMOR_WINE_DIR}/${arch} ${exe} ${ARGN})
  set_tests_properties(${test} PROPERTIES
    FIXTURES_REQUIRED "xvfb_${arch};wine_${arch}" RESOURCE_LOCK wine_${arch} TIMEOUT 600 LABELS wine
    ENVIRONMENT "${env}" SKIP_RETURN_CODE 77)
endfunction()

# Ends the listing prefix's processes once every program is listed.
function(velmor_wine_listing_done)
  get_property(listed GLOBAL PROPERTY VELMOR_WINE_LISTED)
  if(listed)
    execute_process(COMMAND env WINEPREFIX=${VELMOR_WINE_LIST_PREFIX} wineserver -k
      INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET)
  endif()
endfunction()
