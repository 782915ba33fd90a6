# End-to-end tests of the built launcher, each suite run in both Wine prefixes.
# They register runtimes under HKEY_LOCAL_MACHINE\Software\JavaSoft.
add_wine_test(e2e e2e_tests.exe NEEDS admin system display)

# Pictures of the window with its frame, for people to look at; labelled so
# that a quick run can leave them out (ctest -LE screenshots).
add_test(NAME e2e.screenshots.win64
  COMMAND ${VELMOR_ON_DISPLAY_win64} ${CMAKE_CURRENT_LIST_DIR}/screenshots.sh ${VELMOR_WINE_DIR}/win64
          ${VELMOR_WINDOWS_BIN_DIR} ${CMAKE_BINARY_DIR}/artifacts)
set_tests_properties(e2e.screenshots.win64 PROPERTIES
  FIXTURES_REQUIRED "xvfb_win64;wine_win64" RESOURCE_LOCK wine_win64 TIMEOUT 300 LABELS "wine;screenshots")
velmor_bundle_linux_only(e2e.screenshots "captures Wine's virtual desktop from the X server (screenshots.sh)")

# The icons the launcher's window publishes to the X server, in each prefix
# (whose X server shows no other prefix's windows).
foreach(arch IN LISTS VELMOR_WINE_ARCHES)
  add_test(NAME e2e.icons.${arch}
    COMMAND ${VELMOR_ON_DISPLAY_${arch}} ${CMAKE_CURRENT_LIST_DIR}/icons.sh ${VELMOR_WINE_DIR}/${arch} ${VELMOR_WINDOWS_BIN_DIR})
  set_tests_properties(e2e.icons.${arch} PROPERTIES
    FIXTURES_REQUIRED "xvfb_${arch};wine_${arch}" RESOURCE_LOCK wine_${arch} TIMEOUT 120 LABELS wine)
endforeach()
velmor_bundle_linux_only(e2e.icons "reads the icons that Wine publishes as X window properties (icons.sh)")
