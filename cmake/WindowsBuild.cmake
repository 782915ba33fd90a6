# The Windows half of the build, configured with the MinGW toolchain. It uses
# the host tools built here (form compiler, icon generator).
include(ExternalProject)
set(VELMOR_WIN_BINARY_DIR ${CMAKE_BINARY_DIR}/windows)
ExternalProject_Add(windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${VELMOR_WIN_BINARY_DIR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DVELMOR_HOST_TOOLS_DIR=${CMAKE_BINARY_DIR}/tools
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS velmor_host_tools
  USES_TERMINAL_BUILD ON)
