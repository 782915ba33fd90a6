# Toolchain of the Windows test programs with Clang: the C++ library of
# MinGW-w64's GCC with the posix thread model, whose std::mutex GoogleTest
# needs.
set(VELMOR_MINGW_GCC i686-w64-mingw32-g++-posix)
include(${CMAKE_CURRENT_LIST_DIR}/clang-i686-common.cmake)
