# The test bundle: dist/VelmorTests-VERSION.zip holds every Windows test
# program with its data, the launchers and stand-ins, run-tests.exe and the
# manifest it runs (cmake/TestBundle.cmake records what goes in). It packs
# what the test run made, the MSI packages and the signed launcher among it,
# so packing is a test too, bundle.pack; the target test_bundle runs it with
# the tests it needs.
velmor_bundle_folder(bin ${VELMOR_WINDOWS_BIN_DIR})
# run-tests.exe's own tests, under Wine as every other Windows test program.
add_wine_test(bundle.runner RunnerTests.exe)

set(bundle_dir ${CMAKE_BINARY_DIR}/bundle)
if(VELMOR_WINDOWS_COMPILER STREQUAL "gcc")
  set(bundle_zip ${CMAKE_SOURCE_DIR}/dist/VelmorTests-${PROJECT_VERSION}.zip)
else()
  set(bundle_zip ${CMAKE_SOURCE_DIR}/dist/VelmorTests-${PROJECT_VERSION}-${VELMOR_WINDOWS_COMPILER}.zip)
endif()

add_test(NAME bundle.pack
  COMMAND ${CMAKE_COMMAND} -DRECORD=${VELMOR_BUNDLE_RECORD} -DSTAGE=${bundle_dir}/stage -DZIP=${bundle_zip}
          -DWINE_DIR=${VELMOR_WINE_DIR} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/Pack.cmake)
set_tests_properties(bundle.pack PROPERTIES
  FIXTURES_REQUIRED "installer_packages;signed_launcher" FIXTURES_SETUP test_bundle LABELS bundle TIMEOUT 300)

# The bundle holds every test that CTest runs under Wine, or lists it as
# Linux-only; it names none that CTest does not have.
add_test(NAME bundle.coverage
  COMMAND ${CMAKE_COMMAND} -DZIP=${bundle_zip} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DCTEST=${CMAKE_CTEST_COMMAND}
          -DWORK=${bundle_dir}/coverage -P ${CMAKE_CURRENT_LIST_DIR}/Coverage.cmake)
set_tests_properties(bundle.coverage PROPERTIES FIXTURES_REQUIRED test_bundle LABELS bundle TIMEOUT 120)

# The bundle's own runner over the whole bundle, as a throwaway machine, in
# each prefix: the Windows tests a second time, from the zip's bytes.
foreach(arch IN LISTS VELMOR_WINE_ARCHES)
  add_test(NAME bundle.run.${arch}
    COMMAND ${VELMOR_ON_DISPLAY_${arch}} ${CMAKE_CURRENT_LIST_DIR}/run.sh ${VELMOR_WINE_DIR}/${arch} ${bundle_zip}
            ${bundle_dir}/run-${arch})
  set_tests_properties(bundle.run.${arch} PROPERTIES
    FIXTURES_REQUIRED "xvfb_${arch};wine_${arch};test_bundle" RESOURCE_LOCK wine_${arch} TIMEOUT 3600
    LABELS "bundle;slow")
endforeach()

# One build step for the zip: the Windows programs built, then the pack with
# the tests that make its data.
add_custom_target(test_bundle
  COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${CMAKE_BINARY_DIR} -R "^bundle\\.pack$" --output-on-failure
  DEPENDS windows_tests
  COMMENT "Packing ${bundle_zip}"
  USES_TERMINAL VERBATIM)
