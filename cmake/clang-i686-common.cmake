# What the two Clang toolchain files (clang-i686-win32.cmake,
# clang-i686-posix.cmake) share: Clang and lld for 32-bit Windows, with the
# MinGW-w64 headers, C runtime and libstdc++ of the installed GCC whose
# driver each file names in VELMOR_MINGW_GCC. Clang does not find GCC's C++
# library by itself where the distribution names its folder after the thread
# model, so the folders are asked of that GCC rather than written here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(velmor_target i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/LlvmVersion.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/DebianPaths.cmake)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMOR_MINGW_ROOT)
set(CMAKE_C_COMPILER clang-${VELMOR_LLVM_MAJOR})
set(CMAKE_CXX_COMPILER clang++-${VELMOR_LLVM_MAJOR})
set(CMAKE_C_COMPILER_TARGET ${velmor_target})
set(CMAKE_CXX_COMPILER_TARGET ${velmor_target})
# The same resource compiler as the GCC builds: the resources of both
# launchers are the same bytes, and its COFF object links with lld as is.
set(CMAKE_RC_COMPILER ${velmor_target}-windres)
# The MinGW-w64 headers and libraries, and nothing of the host's.
set(CMAKE_SYSROOT ${VELMOR_MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH ${VELMOR_MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

if(NOT VELMOR_MINGW_GCC)
  message(FATAL_ERROR "VELMOR_MINGW_GCC is not set: use clang-i686-win32.cmake or clang-i686-posix.cmake")
endif()
find_program(velmor_mingw_gcc_path ${VELMOR_MINGW_GCC} NO_CACHE)
if(NOT velmor_mingw_gcc_path)
  message(FATAL_ERROR "${VELMOR_MINGW_GCC} not found: the Clang build takes its C++ library from it (scripts/install-deps.sh installs it)")
endif()

# The C++ headers: the entries of GCC's own search list that belong to its
# C++ library (its other entries hold GCC's intrinsics, which Clang brings
# itself, and the MinGW-w64 headers, which Clang finds).
execute_process(COMMAND ${velmor_mingw_gcc_path} -xc++ -E -v -
  INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE velmor_gcc_report RESULT_VARIABLE velmor_gcc_failed)
string(REGEX MATCH "#include <\\.\\.\\.> search starts here:\n(.*)\nEnd of search list" velmor_gcc_dirs "${velmor_gcc_report}")
string(REGEX MATCHALL "[^\n]+" velmor_gcc_dirs "${CMAKE_MATCH_1}")
set(velmor_cxx_includes "")
foreach(dir IN LISTS velmor_gcc_dirs)
  string(STRIP "${dir}" dir)
  file(REAL_PATH "${dir}" dir)
  if(dir MATCHES "/c\\+\\+(/|$)")
    string(APPEND velmor_cxx_includes " -stdlib++-isystem ${dir}")
  endif()
endforeach()
if(velmor_gcc_failed OR NOT velmor_cxx_includes)
  message(FATAL_ERROR "Could not read the C++ header folders from ${velmor_mingw_gcc_path}:\n${velmor_gcc_report}")
endif()

# What that GCC links: libstdc++ and libgcc from their folders, and GCC's own
# crtbegin.o and crtend.o from theirs (-B: Clang looks there first). Clang
# would otherwise take MinGW-w64's crtbegin.o, which does not register the
# program's unwind tables with libgcc's unwinder: every throw would end in
# abort().
function(velmor_gcc_file_dir file flag out)
  execute_process(COMMAND ${velmor_mingw_gcc_path} -print-file-name=${file}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${velmor_mingw_gcc_path} does not know where ${file} is")
  endif()
  get_filename_component(dir "${path}" DIRECTORY)
  set(${out} ${${out}} "${flag}${dir}" PARENT_SCOPE)
endfunction()
set(velmor_link_dirs "")
foreach(file libstdc++.a libgcc.a libgcc_eh.a)
  velmor_gcc_file_dir(${file} -L velmor_link_dirs)
endforeach()
foreach(file crtbegin.o crtend.o)
  velmor_gcc_file_dir(${file} -B velmor_link_dirs)
endforeach()
list(REMOVE_DUPLICATES velmor_link_dirs)
list(JOIN velmor_link_dirs " " velmor_link_dirs)

# In place of the C++ library headers Clang would look for itself.
set(CMAKE_CXX_FLAGS_INIT "${velmor_cxx_includes}")
# Static runtime: the executables need no MinGW DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld ${velmor_link_dirs} -static ${VELMOR_MINGW_LINK_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld ${velmor_link_dirs} -static ${VELMOR_MINGW_LINK_FLAGS}")
