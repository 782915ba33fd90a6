# The creation handler swept for allocation failures under Wine (see
# CMakeLists.txt), its windows unmanaged so that hiding one waits for no
# window manager.
add_wine_plain_test(wine.allocationfailures AllocationFailureTests.exe
  RUNNER ${CMAKE_CURRENT_LIST_DIR}/../sweepsupport/unmanaged.sh)
