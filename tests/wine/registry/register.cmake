# Writes and deletes keys under HKEY_LOCAL_MACHINE.
add_wine_test(wine.registry RegistryTests.exe NEEDS admin system)
