add_wine_test(wine.gui GuiTests.exe)
# Once more from a folder whose path is longer than 260 characters, started
# from Linux: Wine's CreateProcessW refuses a program path that long.
add_wine_plain_test(wine.gui.DeepFolder GuiTests.exe --gtest_filter=ExecutablePath.*
  RUNNER ${CMAKE_CURRENT_LIST_DIR}/deep-folder.sh ${CMAKE_BINARY_DIR}/tests/wine/gui/deep-folder)
