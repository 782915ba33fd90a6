# The fixtures of every test under Wine (see cmake/WineTests.cmake): an X
# server and a prefix per architecture.
foreach(arch IN LISTS VELMOR_WINE_ARCHES)
  add_test(NAME xvfb.${arch}.setup COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb.sh start ${VELMOR_XVFB_DIR}/${arch})
  set_tests_properties(xvfb.${arch}.setup PROPERTIES FIXTURES_SETUP xvfb_${arch} TIMEOUT 60)
  add_test(NAME xvfb.${arch}.cleanup COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb.sh stop ${VELMOR_XVFB_DIR}/${arch})
  set_tests_properties(xvfb.${arch}.cleanup PROPERTIES FIXTURES_CLEANUP xvfb_${arch} TIMEOUT 60)

  # The prefix starts its desktop process on the display, so it needs the
  # server first, and is ended before the server goes.
  add_test(NAME wine.prefix.${arch}.setup
    COMMAND ${VELMOR_ON_DISPLAY_${arch}} ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh create ${VELMOR_WINE_DIR}/${arch} ${arch})
  set_tests_properties(wine.prefix.${arch}.setup PROPERTIES
    FIXTURES_SETUP wine_${arch} FIXTURES_REQUIRED xvfb_${arch} RESOURCE_LOCK wine_${arch} TIMEOUT 300)
  add_test(NAME wine.prefix.${arch}.cleanup
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh stop ${VELMOR_WINE_DIR}/${arch} ${arch})
  set_tests_properties(wine.prefix.${arch}.cleanup PROPERTIES
    FIXTURES_CLEANUP wine_${arch} FIXTURES_REQUIRED xvfb_${arch} RESOURCE_LOCK wine_${arch})
endforeach()

# Windows test programs, each suite run in both Wine prefixes (see cmake/WineTests.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/allocationfailures/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/callfailures/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/canary/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/dllsearch/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/gui/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/launch/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/libraryfailures/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/registry/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/resources/register.cmake)
