# Windows test programs, each suite run in both Wine prefixes (see cmake/WineTests.cmake).
file(GLOB VELMOR_WINE_REGISTERS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/register.cmake)
foreach(file IN LISTS VELMOR_WINE_REGISTERS)
  include(${file})
endforeach()
