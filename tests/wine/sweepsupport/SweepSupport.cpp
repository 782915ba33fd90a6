/*
 * Reads and dismisses the dialogs that the calling thread opens, and writes the registry values
 * that the lookup sweeps run against. WatchBoxes hooks window activation on the calling thread.
 * When a window of the dialog class is activated, the hook arms a zero-delay timer. When the box's
 * own loop dispatches that timer, ReadAndClose copies the caption and text into a fixed slot and
 * posts OK. The hook, the timer and the accessors share the file's globals, so WatchBoxes must run
 * before a box appears, and ForgetBoxes resets the count between runs.
 */
#include "SweepSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace velmor::test::sweep {
namespace {

HHOOK gHook = nullptr;
Box gBoxes[kMaxBoxes];
int gCount = 0;

void CALLBACK ReadAndClose(HWND box, UINT, UINT_PTR timer, DWORD) {
  KillTimer(box, timer);
  // From the fifth box on, each box overwrites the last slot while the count keeps rising, so
  // BoxAt(3) then holds the latest box.
  Box& read = gBoxes[gCount < kMaxBoxes ? gCount : kMaxBoxes - 1];
  GetWindowTextW(box, read.caption, 128);
  read.text[0] = 0;
  for (HWND child = FindWindowExW(box, nullptr, L"Static", nullptr); child;
       child = FindWindowExW(box, child, L"Static", nullptr)) {
    wchar_t buffer[256]{};
    GetWindowTextW(child, buffer, 256);
    // Keeps the last non-empty static text, so an empty static control does not blank out the
    // message.
    if (buffer[0]) lstrcpynW(read.text, buffer, 256);
  }
  ++gCount;
  // Posting OK ends the message box as if the button had been pressed.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    const HWND box = reinterpret_cast<HWND>(wParam);
    wchar_t cls[16]{};
    GetClassNameW(box, cls, 16);
    // The read waits for a timer that the box's own message loop dispatches once the box is
    // running, and any dialog on this thread matches, not only message boxes.
    if (std::wstring_view(cls) == L"#32770") SetTimer(box, 1, 0, ReadAndClose);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

bool WatchBoxes() {
  gHook = SetWindowsHookExW(WH_CBT, BoxHook, nullptr, GetCurrentThreadId());
  return gHook != nullptr;
}

void StopWatchingBoxes() {
  if (gHook) UnhookWindowsHookEx(gHook);
  gHook = nullptr;
}

int Boxes() { return gCount; }
const Box& BoxAt(int i) { return gBoxes[i < kMaxBoxes ? i : kMaxBoxes - 1]; }
void ForgetBoxes() { gCount = 0; }

void ClearRegistry() {
  // Deletes the key from both the 32-bit and the 64-bit registry view.
  for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    HKEY soft = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\JavaSoft", 0, KEY_ALL_ACCESS | view, &soft) == ERROR_SUCCESS) {
      RegDeleteTreeW(soft, L"Java Runtime Environment");
      RegCloseKey(soft);
    }
  }
}

void SetValue(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    std::printf("FAIL cannot write the registry\n");
    std::exit(1);
  }
  RegSetValueExW(handle, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(handle);
}

void SetString(const wchar_t* key, const wchar_t* name, const std::wstring& text) {
  // Counts the terminating null, so "1.8" is 4 characters and 8 bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  SetValue(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(bytes));
}

}  // namespace velmor::test::sweep
