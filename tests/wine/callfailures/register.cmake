# The program block swept for failing Windows calls under Wine (see
# CMakeLists.txt), its windows unmanaged so that hiding one waits for no
# window manager.
# It registers a runtime under HKEY_LOCAL_MACHINE\Software\JavaSoft.
add_wine_plain_test(wine.callfailures CallFailureTests.exe NEEDS admin system display
  RUNNER ${CMAKE_CURRENT_LIST_DIR}/../sweepsupport/unmanaged.sh)
