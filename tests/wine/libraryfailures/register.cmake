# The launcher's throw helpers in the launcher's link (see CMakeLists.txt).
add_wine_plain_test(wine.libraryfailures LibraryFailuresTests.exe)
