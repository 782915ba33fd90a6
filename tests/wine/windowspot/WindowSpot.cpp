// WindowSpot, for scripts that drive a window with real input (xdotool):
//   WindowSpot.exe DESKTOP spot CAPTION CONTROL
//       waits for a visible top-level window titled CAPTION and prints the
//       screen position "x y" of the centre of its child window whose text is
//       CONTROL (a button's caption, "&" included)
//   WindowSpot.exe DESKTOP exitcode CAPTION
//       waits for the process of that window to end and prints its exit code
// DESKTOP names the desktop the window is on: a program started with
// "wine explorer /desktop=NAME,WxH" runs on desktop NAME, and a program
// started beside it with plain "wine" on another, where EnumWindows does not
// see it. It waits at most 30 seconds for the window and two minutes for the
// end; exit code 2 when the desktop, window or control is not found, 3 when
// the process does not end.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/UniqueHandle.h"

namespace {

constexpr DWORD kWindowTimeoutMs = 30000;
constexpr DWORD kExitTimeoutMs = 120000;

struct Search {
  const wchar_t* text;
  bool topLevel;
  HWND found;
};

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

BOOL CALLBACK Match(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if ((!search->topLevel || IsWindowVisible(window)) && TextOf(window) == search->text) search->found = window;
  return search->found == nullptr;
}

// The desktop appears only once its explorer has started.
HWND WaitForWindow(const wchar_t* desktopName, const wchar_t* caption) {
  const ULONGLONG deadline = GetTickCount64() + kWindowTimeoutMs;
  HDESK desktop = nullptr;
  do {
    // Kept until the process ends: the thread goes on using it.
    if (!desktop) {
      desktop = OpenDesktopW(desktopName, 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE);
      if (desktop && !SetThreadDesktop(desktop)) return nullptr;
    }
    Search search{caption, true, nullptr};
    if (desktop) EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(100);
  } while (GetTickCount64() < deadline);
  return nullptr;
}

int Spot(HWND window, const wchar_t* control) {
  Search search{control, false, nullptr};
  EnumChildWindows(window, Match, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return 2;
  RECT rect;
  GetWindowRect(search.found, &rect);
  std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  return 0;
}

int ExitCode(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  const velmor::UniqueKernelHandle process(
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return 2;
  DWORD code = 0;
  if (WaitForSingleObject(process.get(), kExitTimeoutMs) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.get(), &code))
    return 3;
  std::printf("%lu\n", code);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool spot = argc == 5 && std::wcscmp(argv[2], L"spot") == 0;
  const bool exitCode = argc == 4 && std::wcscmp(argv[2], L"exitcode") == 0;
  if (!spot && !exitCode) {
    std::fprintf(stderr, "usage: WindowSpot DESKTOP spot CAPTION CONTROL | WindowSpot DESKTOP exitcode CAPTION\n");
    return 1;
  }
  const HWND window = WaitForWindow(argv[1], argv[3]);
  if (!window) return 2;
  const int result = spot ? Spot(window, argv[4]) : ExitCode(window);
  std::fflush(stdout);
  return result;
}
