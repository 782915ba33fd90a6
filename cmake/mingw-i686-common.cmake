# What the two MinGW-w64 toolchain files (mingw-i686-win32.cmake,
# mingw-i686-posix.cmake) share: 32-bit Windows, static runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
include(${CMAKE_CURRENT_LIST_DIR}/DebianPaths.cmake)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMOR_MINGW_ROOT)
set(CMAKE_FIND_ROOT_PATH ${VELMOR_MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Static runtime: the executables need no MinGW DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
