# The two Windows builds, configured with the MinGW toolchains: first the
# launcher (build/windows), then the test programs (build/windows-tests).
# Both put their programs into build/windows/bin. The launcher's build runs
# the host tools built here (form compiler, icon generator).
include(ExternalProject)
set(VELMOR_WIN_BINARY_DIR ${CMAKE_BINARY_DIR}/windows)
set(VELMOR_WIN_TESTS_BINARY_DIR ${CMAKE_BINARY_DIR}/windows-tests)

# The compiler of both Windows builds: MinGW-w64's GCC (mingw-i686-*.cmake)
# or Clang with lld and the same MinGW-w64 runtime and C++ library
# (clang-i686-*.cmake).
set(VELMOR_WINDOWS_COMPILER gcc CACHE STRING "Compiler of the Windows builds: gcc or clang")
set_property(CACHE VELMOR_WINDOWS_COMPILER PROPERTY STRINGS gcc clang)
if(VELMOR_WINDOWS_COMPILER STREQUAL "gcc")
  set(velmor_toolchain ${CMAKE_SOURCE_DIR}/cmake/mingw-i686)
elseif(VELMOR_WINDOWS_COMPILER STREQUAL "clang")
  set(velmor_toolchain ${CMAKE_SOURCE_DIR}/cmake/clang-i686)
else()
  message(FATAL_ERROR "VELMOR_WINDOWS_COMPILER is '${VELMOR_WINDOWS_COMPILER}', not gcc or clang")
endif()

set(velmor_windows_args
  -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
  -DVELMOR_WERROR=${VELMOR_WERROR})
# How the launcher is configured, apart from where its programs go.
set(velmor_launcher_args
  -DCMAKE_TOOLCHAIN_FILE=${velmor_toolchain}-win32.cmake
  -DVELMOR_WINDOWS_PART=launcher
  -DVELMOR_HOST_TOOLS_DIR=${CMAKE_BINARY_DIR}/tools
  ${velmor_windows_args})

ExternalProject_Add(windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${VELMOR_WIN_BINARY_DIR}
  CMAKE_ARGS ${velmor_launcher_args} -DVELMOR_WINDOWS_BIN_DIR=${VELMOR_WIN_BINARY_DIR}/bin
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS velmor_host_tools
  USES_TERMINAL_BUILD ON)

ExternalProject_Add(windows_tests
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${VELMOR_WIN_TESTS_BINARY_DIR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${velmor_toolchain}-posix.cmake
    -DVELMOR_WINDOWS_PART=tests
    -DVELMOR_WINDOWS_BIN_DIR=${VELMOR_WIN_BINARY_DIR}/bin
    ${velmor_windows_args}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS windows
  USES_TERMINAL_BUILD ON)

# The launcher is byte for byte the same when built again in another folder.
# A fresh build of the launcher alone, about a minute: label "slow", so that
# quick runs can leave it out (ctest -LE slow), and "build", which the second
# compiler's folder runs with the Wine tests.
add_test(NAME build.launcher.reproducible
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/cmake/ReproducibleLauncher.cmake
          ${VELMOR_WIN_BINARY_DIR}/bin/VelmorLauncher.exe
          ${CMAKE_BINARY_DIR}/reproducible/launcher-built-again
          ${CMAKE_SOURCE_DIR} ${CMAKE_GENERATOR} ${CMAKE_MAKE_PROGRAM}
          ${velmor_launcher_args})
set_tests_properties(build.launcher.reproducible PROPERTIES LABELS "slow;build" TIMEOUT 900)

# The guard on the launcher's link map fails a map that names a library
# object kept out, in GNU ld's format and in lld's, and a missing map.
add_test(NAME build.linkmap.guard
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/tests/linkmap/CheckLinkMapTest.cmake
          ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/linkmap)
set_tests_properties(build.linkmap.guard PROPERTIES LABELS build)
