#pragma once
// The base of our own window classes, and a screen context for measuring text.
#include <windows.h>

#include "core/Text.h"

namespace velmor {

// A device context of the screen with one font selected, for measuring text.
class ScreenTextDC {
 public:
  explicit ScreenTextDC(HFONT font);
  ~ScreenTextDC();
  ScreenTextDC(const ScreenTextDC&) = delete;
  ScreenTextDC& operator=(const ScreenTextDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// The screen's resolution as this process sees it.
int ScreenPixelsPerInch();

// A window of one of our own classes. The window procedure finds the object
// through the pointer stored at WM_NCCREATE and hands every message to
// WndProc; a failure raised there is shown by the application and never
// crosses into the system's code. The owner of a window object destroys the
// window while the whole object is still there (see ~TApplication).
class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }

 protected:
  // Registers the class on its first use.
  void CreateWindowHandle(const wchar_t* className, HICON icon, const Text& caption, DWORD style, DWORD exStyle,
                          const RECT& bounds, HWND owner);
  void DestroyWindowHandle();
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

 private:
  static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Set at WM_NCCREATE and cleared at WM_NCDESTROY, so it is valid for every
  // message in between.
  HWND hwnd_ = nullptr;
};

}  // namespace velmor
