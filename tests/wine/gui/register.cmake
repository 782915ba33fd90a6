# Two suites change what every program on the machine sees: the system
# colours and the work area (each put back afterwards).
add_wine_test(wine.gui GuiTests.exe NEEDS display SUITE_NEEDS SystemColours:system Placement:system)
# Once more from a folder whose path is longer than 260 characters, started
# from Linux: Wine's CreateProcessW refuses a program path that long.
add_wine_plain_test(wine.gui.DeepFolder GuiTests.exe --gtest_filter=ExecutablePath.*
  LINUX_ONLY "a Linux script copies the program into a folder over 260 characters deep; the bundle runs the suite ExecutablePath from its own folder as part of wine.gui"
  RUNNER ${CMAKE_CURRENT_LIST_DIR}/deep-folder.sh ${CMAKE_BINARY_DIR}/tests/wine/gui/deep-folder)
