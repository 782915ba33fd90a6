# The fixtures of every test under Wine (see cmake/WineTests.cmake): the X
# server and the two prefixes.
add_test(NAME xvfb.setup COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb.sh start ${VELMOR_XVFB_DIR})
set_tests_properties(xvfb.setup PROPERTIES FIXTURES_SETUP xvfb TIMEOUT 60)
add_test(NAME xvfb.cleanup COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb.sh stop ${VELMOR_XVFB_DIR})
set_tests_properties(xvfb.cleanup PROPERTIES FIXTURES_CLEANUP xvfb TIMEOUT 60)

foreach(arch IN LISTS VELMOR_WINE_ARCHES)
  # The prefix starts its desktop process on the display, so it needs the
  # server first, and is ended before the server goes.
  add_test(NAME wine.prefix.${arch}.setup
    COMMAND ${VELMOR_ON_DISPLAY} ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh create ${VELMOR_WINE_DIR}/${arch} ${arch})
  set_tests_properties(wine.prefix.${arch}.setup PROPERTIES
    FIXTURES_SETUP wine_${arch} FIXTURES_REQUIRED xvfb RESOURCE_LOCK wine_${arch} TIMEOUT 300)
  add_test(NAME wine.prefix.${arch}.cleanup
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh stop ${VELMOR_WINE_DIR}/${arch} ${arch})
  set_tests_properties(wine.prefix.${arch}.cleanup PROPERTIES
    FIXTURES_CLEANUP wine_${arch} FIXTURES_REQUIRED xvfb RESOURCE_LOCK wine_${arch})
endforeach()

# Windows test programs, each suite run in both Wine prefixes (see cmake/WineTests.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/allocationfailures/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/canary/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/dllsearch/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/gui/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/launch/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/libraryfailures/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/registry/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/resources/register.cmake)
