#pragma once
// The one place the launcher's version is written down (CMake's project()
// and scripts/release.sh read these four lines too).
#define VELMOR_VERSION_MAJOR 1
#define VELMOR_VERSION_MINOR 0
#define VELMOR_VERSION_PATCH 0
#define VELMOR_VERSION_BUILD 0

#define VELMOR_VERSION_NUMBERS VELMOR_VERSION_MAJOR, VELMOR_VERSION_MINOR, VELMOR_VERSION_PATCH, VELMOR_VERSION_BUILD
#define VELMOR_VERSION_STRING_(number) #number
#define VELMOR_VERSION_STRING(number) VELMOR_VERSION_STRING_(number)
// Adjacent literals, which both C++ and windres join into one text.
#define VELMOR_VERSION_TEXT                                                           \
  VELMOR_VERSION_STRING(VELMOR_VERSION_MAJOR) "." VELMOR_VERSION_STRING(VELMOR_VERSION_MINOR) "." \
  VELMOR_VERSION_STRING(VELMOR_VERSION_PATCH) "." VELMOR_VERSION_STRING(VELMOR_VERSION_BUILD)
