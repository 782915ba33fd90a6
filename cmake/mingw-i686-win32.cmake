# Toolchain of the launcher's build: MinGW-w64 i686 with the win32 thread
# model. Its static runtime carries no threads library (winpthreads), which
# the launcher does not need; GoogleTest does not compile with it (GCC 12
# has no std::mutex there).
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
