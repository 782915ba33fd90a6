# Tests that run cross-built programs under Wine, each in a 32-bit and a 64-bit
# prefix. The prefixes live under the build tree and are made once per test
# run by a setup fixture; tests that share a prefix share its registry, so a
# resource lock keeps them from running at the same time.
set(VELMOR_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
set(VELMOR_WINE_ARCHES win32 win64)

foreach(arch IN LISTS VELMOR_WINE_ARCHES)
  add_test(NAME wine.prefix.${arch}.setup
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh create ${VELMOR_WINE_DIR}/${arch} ${arch})
  set_tests_properties(wine.prefix.${arch}.setup PROPERTIES
    FIXTURES_SETUP wine_${arch} RESOURCE_LOCK wine_${arch} TIMEOUT 300)
  add_test(NAME wine.prefix.${arch}.cleanup
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh stop ${VELMOR_WINE_DIR}/${arch} ${arch})
  set_tests_properties(wine.prefix.${arch}.cleanup PROPERTIES
    FIXTURES_CLEANUP wine_${arch} RESOURCE_LOCK wine_${arch})
endforeach()

# add_wine_test(NAME EXE [ARGS...]): EXE is a program name in the Windows
# build's bin folder.
# The program finds the other built programs through VELMOR_BIN_DIR, a Windows
# path to that tree.
function(add_wine_test name exe)
  foreach(arch IN LISTS VELMOR_WINE_ARCHES)
    add_test(NAME ${name}.${arch}
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh ${VELMOR_WINE_DIR}/${arch}
              ${VELMOR_WIN_BINARY_DIR}/bin/${exe} ${ARGN})
    set_tests_properties(${name}.${arch} PROPERTIES
      FIXTURES_REQUIRED wine_${arch} RESOURCE_LOCK wine_${arch} TIMEOUT 600
      ENVIRONMENT "VELMOR_WINE_ARCH=${arch};VELMOR_ARTIFACTS_DIR=${CMAKE_BINARY_DIR}/artifacts")
  endforeach()
endfunction()

include(${CMAKE_SOURCE_DIR}/tests/wine/register.cmake)
include(${CMAKE_SOURCE_DIR}/tests/e2e/register.cmake)
