#pragma once
// The one place the launcher's version is written down.
#define VELMOR_VERSION_NUMBERS 1, 0, 0, 0
#define VELMOR_VERSION_TEXT "1.0.0.0"
