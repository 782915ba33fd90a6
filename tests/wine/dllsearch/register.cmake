# Wine prefers its own uxtheme.dll unless told otherwise; Windows loads a copy
# planted beside the program first. The override makes Wine behave so.
add_wine_test(wine.dllsearch DllSearchTests.exe ENVIRONMENT WINEDLLOVERRIDES=uxtheme=n,b NEEDS display)
