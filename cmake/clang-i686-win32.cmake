# Toolchain of the launcher's build with Clang: the C++ library of MinGW-w64's
# GCC with the win32 thread model (no threads library in the executable).
set(VELMOR_MINGW_GCC i686-w64-mingw32-g++-win32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-i686-common.cmake)
