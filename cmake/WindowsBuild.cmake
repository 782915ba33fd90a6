# The two Windows builds, configured with the MinGW toolchains: first the
# launcher (build/windows), then the test programs (build/windows-tests).
# Both put their programs into VELMOR_WINDOWS_BIN_DIR (build/windows/bin).
# The launcher's build runs the host tools built here (form compiler, icon
# generator).
include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/DebianPaths.cmake)
set(VELMOR_WINDOWS_LAUNCHER_BUILD_DIR ${CMAKE_BINARY_DIR}/windows)
set(VELMOR_WINDOWS_TESTS_BUILD_DIR ${CMAKE_BINARY_DIR}/windows-tests)
set(VELMOR_WINDOWS_BIN_DIR ${VELMOR_WINDOWS_LAUNCHER_BUILD_DIR}/bin)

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

# The Windows builds configure only when the host build is built: a missing
# cross compiler is found out here, at the host's configure, and named with
# the remedy. The programs are the ones the toolchain files name (read in a
# function of their own, so that nothing they set reaches the host build).
function(velmor_toolchain_programs file out)
  include(${file})
  set(${out} ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER} ${CMAKE_RC_COMPILER} ${VELMOR_MINGW_GCC} PARENT_SCOPE)
endfunction()
set(velmor_missing "")
foreach(model win32 posix)
  velmor_toolchain_programs(${velmor_toolchain}-${model}.cmake programs)
  foreach(program IN LISTS programs)
    find_program(velmor_program_path ${program} NO_CACHE)
    if(NOT velmor_program_path AND NOT program IN_LIST velmor_missing)
      list(APPEND velmor_missing ${program})
    endif()
    unset(velmor_program_path)
  endforeach()
endforeach()
if(NOT IS_DIRECTORY ${VELMOR_MINGW_ROOT})
  list(APPEND velmor_missing "${VELMOR_MINGW_ROOT}/")
endif()
if(velmor_missing)
  list(JOIN velmor_missing ", " velmor_missing)
  message(FATAL_ERROR "The Windows builds (${VELMOR_WINDOWS_COMPILER}) need what is not installed: ${velmor_missing}.\n"
    "Run scripts/install-deps.sh, which installs MinGW-w64 and the rest; or configure the preset host "
    "(-DVELMOR_WINDOWS=OFF) for the host side alone.")
endif()

set(velmor_windows_args
  -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
  -DVELMOR_WERROR=${VELMOR_WERROR}
  -DVELMOR_MINGW_ROOT=${VELMOR_MINGW_ROOT})
# How the launcher is configured, apart from where its programs go
# (tests/build builds it again with these).
set(VELMOR_LAUNCHER_CONFIGURE_ARGS
  -DCMAKE_TOOLCHAIN_FILE=${velmor_toolchain}-win32.cmake
  -DVELMOR_WINDOWS_PART=launcher
  -DVELMOR_HOST_TOOLS_DIR=${CMAKE_BINARY_DIR}/tools
  ${velmor_windows_args})

ExternalProject_Add(windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${VELMOR_WINDOWS_LAUNCHER_BUILD_DIR}
  CMAKE_ARGS ${VELMOR_LAUNCHER_CONFIGURE_ARGS} -DVELMOR_WINDOWS_BIN_DIR=${VELMOR_WINDOWS_BIN_DIR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS velmor_host_tools
  USES_TERMINAL_BUILD ON)

ExternalProject_Add(windows_tests
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${VELMOR_WINDOWS_TESTS_BUILD_DIR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${velmor_toolchain}-posix.cmake
    -DVELMOR_WINDOWS_PART=tests
    -DVELMOR_WINDOWS_BIN_DIR=${VELMOR_WINDOWS_BIN_DIR}
    -DVELMOR_GOOGLETEST_SOURCE_DIR=${VELMOR_GOOGLETEST_SOURCE_DIR}
    ${velmor_windows_args}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS windows
  USES_TERMINAL_BUILD ON)
