# cmake -P CheckLinkMap.cmake MAP
# Fails unless MAP, the launcher's link map as GNU ld or lld writes it, shows
# a link of the C++ library and the C runtime that left out every object
# named below. Each brings code, imports or start-up work that the launcher
# does not need, and is kept out by a definition of the launcher's own
# (src/app): should something still need one, the linker takes it from the
# library without a word (with link-time optimization even in place of the
# launcher's definitions), and only the map tells.
cmake_minimum_required(VERSION 3.25)

set(never_linked
  # the std::__throw_* helpers, with std::logic_error and its relatives
  # (LibraryFailures.cpp)
  functexcept.o
  # the verbose terminate handler, and the demangler it brings
  # (TerminateHandler.cpp)
  vterminate.o
  cp-demangle.o
  # the exception allocator with its emergency pool, which a static
  # initialiser takes from the heap at start-up (ExceptionAllocation.cpp)
  eh_alloc.o
  # the per-thread exception state in emulated thread-local storage
  # (ExceptionState.cpp)
  eh_globals.o
  # the C runtime's default maths error handler, which prints to the console
  # (MathErrors.cpp)
  lib32_libmingw32_a-merr.o)
# An object that every launcher links (the C++ exception runtime): a map that
# does not name it is not one this check can read, and proves nothing.
set(always_linked eh_personality.o)

if(NOT CMAKE_ARGC EQUAL 4)
  message(FATAL_ERROR "usage: cmake -P CheckLinkMap.cmake MAP")
endif()
set(map ${CMAKE_ARGV3})
if(NOT EXISTS ${map})
  message(FATAL_ERROR "${map} does not exist: the link wrote no map, so nothing shows what was linked")
endif()
file(READ ${map} text)

# An archive member appears as "libstdc++.a(NAME.o)" in GNU ld's map and as
# "NAME.o:(SECTION)" in lld's: the name stands after a space, a slash or an
# opening parenthesis and before a closing parenthesis or a colon.
function(velmor_map_names object out)
  string(REPLACE "." "\\." pattern ${object})
  string(REPLACE "+" "\\+" pattern ${pattern})
  if(text MATCHES "(^|[ \t/(])${pattern}[):]")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

velmor_map_names(${always_linked} readable)
if(NOT readable)
  message(FATAL_ERROR "${map} does not name ${always_linked}: not a link map this check understands")
endif()
set(found "")
foreach(object IN LISTS never_linked)
  velmor_map_names(${object} linked)
  if(linked)
    list(APPEND found ${object})
  endif()
endforeach()

# A static initialiser of the launcher's own is code that every start runs
# before the program's first line; the launcher has none (its tables are
# constants). The map shows one as a constructor section (.ctors) that one of
# the launcher's objects contributes: a CMake object (NAME.obj, also as an
# archive member) or what link-time optimization makes of them (GNU ld's
# *.ltrans.o, lld's *.lto.obj). The toolchain's own, such as crtend.o's, pass.
file(STRINGS ${map} constructor_lines REGEX "\\.ctors")
set(initialisers "")
foreach(line IN LISTS constructor_lines)
  if(line MATCHES "^ \\.ctors(\\.[0-9]+)?[ \t]+0x[0-9a-f]+[ \t]+0x([0-9a-f]+)[ \t]+(.+)$")
    set(size ${CMAKE_MATCH_2})
    set(object ${CMAKE_MATCH_3})
  elseif(line MATCHES "^[0-9a-f]+ ([0-9a-f]+) +[0-9]+ +(.+):\\(\\.ctors(\\.[0-9]+)?\\)$")
    set(size ${CMAKE_MATCH_1})
    set(object ${CMAKE_MATCH_2})
  else()
    continue()
  endif()
  if(NOT size MATCHES "^0+$" AND object MATCHES "(\\.obj|\\.ltrans\\.o)\\)?$")
    list(APPEND initialisers ${object})
  endif()
endforeach()
if(initialisers)
  list(JOIN initialisers ", " initialisers)
  message(FATAL_ERROR "${map}: a static initialiser runs at every start, from ${initialisers}; "
    "make the object it initialises a constant (constexpr or constinit)")
endif()

if(found)
  list(JOIN found ", " found)
  message(FATAL_ERROR "${map}: the launcher links the libraries' ${found}; "
    "define what it is linked for in src/app (LibraryFailures.cpp, TerminateHandler.cpp, ExceptionAllocation.cpp, ExceptionState.cpp, MathErrors.cpp)")
endif()
