add_wine_test(wine.launch LaunchTests.exe)
