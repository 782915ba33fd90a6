# Windows test programs, each suite run in both Wine prefixes (see cmake/WineTests.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/allocationfailures/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/canary/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/dllsearch/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/gui/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/launch/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/libraryfailures/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/registry/register.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/resources/register.cmake)
