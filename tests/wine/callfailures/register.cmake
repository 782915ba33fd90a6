# The program block swept for failing Windows calls under Wine (see
# CMakeLists.txt), its windows unmanaged so that hiding one waits for no
# window manager.
add_wine_plain_test(wine.callfailures CallFailureTests.exe
  RUNNER ${CMAKE_CURRENT_LIST_DIR}/../sweepsupport/unmanaged.sh)
