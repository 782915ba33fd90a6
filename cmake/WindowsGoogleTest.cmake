# GoogleTest from the distribution's sources, cross-built for the test programs
# that run under Wine. Its warnings are not ours to fix: they never fail the
# build.
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
include(${CMAKE_CURRENT_LIST_DIR}/DebianPaths.cmake)
add_subdirectory(${VELMOR_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
