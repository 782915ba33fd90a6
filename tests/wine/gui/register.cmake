# Two suites change what every program on the machine sees: the system
# colours and the work area (each put back afterwards).
add_wine_test(wine.gui GuiTests.exe NEEDS display SUITE_NEEDS SystemColours:system Placement:system)
