add_wine_test(wine.registry RegistryTests.exe)
