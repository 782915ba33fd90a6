# Where Debian's packages put what the Windows builds take from the system;
# another distribution (or a MinGW-w64 of one's own) sets these on the host
# build's command line, which hands them down to the Windows builds.
set(VELMOR_MINGW_ROOT /usr/i686-w64-mingw32 CACHE PATH
  "MinGW-w64's i686 headers and libraries (package mingw-w64-i686-dev)")
set(VELMOR_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
  "GoogleTest's sources, cross-built for the Windows test programs (package googletest)")
