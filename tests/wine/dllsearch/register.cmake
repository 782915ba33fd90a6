add_wine_test(wine.dllsearch DllSearchTests.exe)
# Wine prefers its own uxtheme.dll unless told otherwise; Windows loads a copy
# planted beside the program first. The override makes Wine behave so.
foreach(arch IN LISTS VELMOR_WINE_ARCHES)
  set_property(TEST wine.dllsearch.${arch} APPEND PROPERTY ENVIRONMENT "WINEDLLOVERRIDES=uxtheme=n,b")
endforeach()
