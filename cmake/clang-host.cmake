# Host builds with Clang (the sanitized folder, whose fuzz targets need
# libFuzzer): the Clang of the LLVM version the project pins, whose runtimes
# scripts/install-deps.sh installs.
include(${CMAKE_CURRENT_LIST_DIR}/LlvmVersion.cmake)
set(CMAKE_C_COMPILER clang-${VELMOR_LLVM_MAJOR})
set(CMAKE_CXX_COMPILER clang++-${VELMOR_LLVM_MAJOR})
