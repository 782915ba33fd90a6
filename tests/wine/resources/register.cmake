add_wine_test(wine.resources ResourceTests.exe)
