add_wine_test(wine.gui GuiTests.exe)
