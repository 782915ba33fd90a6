# End-to-end tests of the built launcher, each suite run in both Wine prefixes.
add_wine_test(e2e e2e_tests.exe)

# Pictures of the window with its frame, for people to look at; labelled so
# that a quick run can leave them out (ctest -LE screenshots).
add_test(NAME e2e.screenshots.win64
  COMMAND ${VELMOR_ON_DISPLAY_win64} ${CMAKE_CURRENT_LIST_DIR}/screenshots.sh ${VELMOR_WINE_DIR}/win64
          ${VELMOR_WIN_BINARY_DIR}/bin ${CMAKE_BINARY_DIR}/artifacts)
set_tests_properties(e2e.screenshots.win64 PROPERTIES
  FIXTURES_REQUIRED "xvfb_win64;wine_win64" RESOURCE_LOCK wine_win64 TIMEOUT 300 LABELS "wine;screenshots")
