#pragma once
// What the failure sweeps under Wine share: reading the message boxes a run
// shows, and the registry outcomes the lookup is run in. The sweeps run in
// the launcher's build (no GoogleTest), so these are plain functions.
#include <windows.h>

#include <string>

namespace velmor::test::sweep {

// The message boxes of the calling thread, read and closed with OK as soon as
// each runs its own message loop. Nothing here allocates while a box is read,
// so a sweep that counts blocks can read boxes inside its armed stretch.
struct Box {
  wchar_t caption[128];
  wchar_t text[256];
};
// Installs the hook; false when it cannot.
bool WatchBoxes();
void StopWatchingBoxes();
// The boxes since the last Forget, at most kMaxBoxes of them (Boxes() counts
// all).
inline constexpr int kMaxBoxes = 4;
int Boxes();
const Box& BoxAt(int i);
void ForgetBoxes();

inline constexpr wchar_t kVersionKey[] = L"Software\\JavaSoft\\Java Runtime Environment";

// Removes every Java registration from both registry views.
void ClearRegistry();
// Writes a value into the 32-bit view, creating its key; exits the program
// when the registry cannot be written.
void SetValue(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD size);
void SetString(const wchar_t* key, const wchar_t* name, const std::wstring& text);

}  // namespace velmor::test::sweep
