# Toolchain of the Windows test programs with Clang: the C++ library of
# MinGW-w64's GCC with the posix thread model, whose std::mutex GoogleTest
# needs. That library and its libgcc call winpthreads, which GCC's driver
# links by itself and Clang's only when asked.
set(VELMOR_MINGW_GCC i686-w64-mingw32-g++-posix)
set(VELMOR_MINGW_LINK_FLAGS -pthread)
include(${CMAKE_CURRENT_LIST_DIR}/clang-i686-common.cmake)
