# cmake -P CheckLinkMapTest.cmake SOURCE_DIR WORK_DIR
# The launcher's link-map guard (cmake/CheckLinkMap.cmake) against excerpts
# of real maps in both linkers' formats: it passes a clean map, and fails a
# map that names one of the library objects kept out or shows a static
# initialiser of the launcher's objects, a map that is missing and a map it
# cannot read.
cmake_minimum_required(VERSION 3.25)

set(check ${CMAKE_ARGV3}/cmake/CheckLinkMap.cmake)
set(here ${CMAKE_ARGV3}/tests/build/linkmap)
set(work ${CMAKE_ARGV4})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

set(gnu_member "/usr/lib/gcc/i686-w64-mingw32/12-win32/libstdc++.a(@OBJECT@)\n                              src/main/libvelmor_main.a(Main.cpp.obj) (symbol)\n")
set(lld_member "000245dc 00000030     4         @OBJECT@:(.text.unlikely._ZSt16__throw_bad_castv)\n")
# A constructor section, as a static initialiser of the object leaves one.
set(gnu_ctors_member " .ctors         0x004026d4        0x4 @OBJECT@\n")
set(lld_ctors_member "00011be8 00000004     4         @OBJECT@:(.ctors.65535)\n")

# case name; map (a fixture, "missing" or "empty"); line added (its template
# above, or "none"); object named in it; expected: "pass" or a text the failure shows.
set(cases
  "gnu-ld-clean|gnu-ld.map|none||pass"
  "lld-clean|lld.map|none||pass"
  "gnu-ld-throw-helpers|gnu-ld.map|gnu|functexcept.o|functexcept.o"
  "gnu-ld-verbose-terminate|gnu-ld.map|gnu|vterminate.o|vterminate.o"
  "gnu-ld-demangler|gnu-ld.map|gnu|cp-demangle.o|cp-demangle.o"
  "gnu-ld-exception-pool|gnu-ld.map|gnu|eh_alloc.o|eh_alloc.o"
  "gnu-ld-exception-state|gnu-ld.map|gnu|eh_globals.o|eh_globals.o"
  "gnu-ld-maths-error-printer|gnu-ld.map|gnu|lib32_libmingw32_a-merr.o|merr.o"
  "lld-throw-helpers|lld.map|lld|functexcept.o|functexcept.o"
  "lld-verbose-terminate|lld.map|lld|vterminate.o|vterminate.o"
  "lld-demangler|lld.map|lld|cp-demangle.o|cp-demangle.o"
  "lld-exception-pool|lld.map|lld|eh_alloc.o|eh_alloc.o"
  "lld-exception-state|lld.map|lld|eh_globals.o|eh_globals.o"
  "lld-maths-error-printer|lld.map|lld|lib32_libmingw32_a-merr.o|merr.o"
  "gnu-ld-static-initialiser|gnu-ld.map|gnu_ctors|/tmp/cc3MuyqO.ltrans0.ltrans.o|static initialiser"
  "gnu-ld-static-initialiser-without-lto|gnu-ld.map|gnu_ctors|src/main/libvelmor_main.a(Main.cpp.obj)|static initialiser"
  "gnu-ld-toolchain-constructor|gnu-ld.map|gnu_ctors|/usr/lib/gcc/i686-w64-mingw32/12-win32/crtend.o|pass"
  "lld-static-initialiser|lld.map|lld_ctors|bin/VelmorLauncher.exe.lto.obj|static initialiser"
  "lld-toolchain-constructor|lld.map|lld_ctors|/usr/lib/gcc/i686-w64-mingw32/12-win32/crtend.o|pass"
  "missing|missing|none||does not exist"
  "empty|empty|none||not a link map")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 fixture)
  list(GET fields 2 format)
  list(GET fields 3 OBJECT)
  list(GET fields 4 expected)
  set(map ${work}/${name}.map)
  if(fixture STREQUAL "empty")
    file(WRITE ${map} "")
  elseif(NOT fixture STREQUAL "missing")
    file(READ ${here}/${fixture} text)
    if(NOT format STREQUAL "none")
      string(CONFIGURE "${${format}_member}" line @ONLY)
      string(APPEND text "${line}")
    endif()
    file(WRITE ${map} "${text}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${check} ${map}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  if(expected STREQUAL "pass")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${name}: the check failed a clean map: ${out}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND failures "${name}: the check passed")
  elseif(NOT out MATCHES "${expected}")
    list(APPEND failures "${name}: the check failed without naming '${expected}': ${out}")
  endif()
endforeach()
list(LENGTH cases all)
if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "the link-map check held in all ${all} cases")
