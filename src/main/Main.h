#pragma once
// The Main unit: the launcher's one form and its two free routines.
#include "core/Text.h"

namespace velmor {

// True when this 32-bit process runs under WOW64 on 64-bit Windows. Looks
// IsWow64Process up at run time on every call.
bool IsWow64();

// Starts the command line hidden in the working directory and waits for it,
// letting the application process messages between waits of 120 ms.
void RunAndWait(const Text& commandLine, const Text& workingDirectory);

}  // namespace velmor
