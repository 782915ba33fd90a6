#pragma once
// Reading and driving another process's windows through the Win32 API.
#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

inline constexpr wchar_t kMainCaption[] = L"Velmor Launcher";

std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);
bool HasClass(HWND window, const wchar_t* className);  // case-insensitive
std::vector<HWND> ChildWindows(HWND parent);
LONG Style(HWND window);
LONG ExStyle(HWND window);
SIZE ClientSize(HWND window);

// The text height of the form's font at a resolution, measured as the
// launcher's automatic scaling measures it; the layout was made where it was 13.
int FormTextHeightAt(int dpi);

// The control that has the keyboard focus in the window's thread.
HWND FocusOf(HWND window);

// Whether the window's thread answers a sent message within the time-out,
// and how long it took.
struct Answer {
  bool answered = false;
  DWORD milliseconds = 0;
};
Answer Ping(HWND window, UINT message = WM_NULL, DWORD timeoutMs = 2000);

// The launcher's window and its four controls.
struct MainWindow {
  HWND window = nullptr;
  HWND label1 = nullptr;
  HWND javaHome = nullptr;
  HWND start = nullptr;
  HWND exit = nullptr;

  static MainWindow Of(HWND window);
  bool Complete() const { return window && label1 && javaHome && start && exit; }
  // A real click with the pointer (see Input.h).
  void ClickStart() const;
  void ClickExit() const;
};

}  // namespace e2e
