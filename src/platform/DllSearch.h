#pragma once
// The launcher's folder may be writable by its user, and Windows looks there
// first for every DLL that is not a known system DLL, also for those loaded
// long after start-up (the themed controls load uxtheme.dll so).

namespace velmor {

// Limits the search of every later DLL load in this process to system32.
// Systems without SetDefaultDllDirectories (Windows 7 without its update)
// keep the usual search; that is not an error.
void RestrictDllSearchToSystem();

}  // namespace velmor
