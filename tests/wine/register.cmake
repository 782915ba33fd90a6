# Windows test programs, each run in both Wine prefixes (see cmake/WineTests.cmake).
