#include "platform/Window.h"

#include <utility>

#include "core/Exceptions.h"
#include "platform/Application.h"
#include "platform/WideText.h"

namespace velmor {

ScreenTextDC::ScreenTextDC(HFONT font) : dc_(GetDC(nullptr)), previous_(SelectObject(dc_, font)) {}

ScreenTextDC::~ScreenTextDC() {
  SelectObject(dc_, previous_);
  ReleaseDC(nullptr, dc_);
}

int ScreenPixelsPerInch() {
  const HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

Window::~Window() {
  // Alive here only if its owner failed to destroy it first: the derived
  // parts are gone, so its last messages must find no object.
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(std::exchange(hwnd_, nullptr));
  }
}

void Window::DestroyWindowHandle() {
  if (hwnd_) DestroyWindow(hwnd_);  // WM_NCDESTROY clears hwnd_
}

void Window::CreateWindowHandle(const wchar_t* className, HICON icon, const Text& caption, DWORD style,
                                DWORD exStyle, const RECT& bounds, HWND owner) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExW(instance, className, &wc)) {
    wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = StaticWndProc;
    wc.hInstance = instance;
    wc.hIcon = icon;
    // Left null, the small icon is the image of the system's small size from
    // the big icon's resource, drawn for that size; the big handle here
    // would be shrunk instead.
    wc.hIconSm = nullptr;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = className;
    if (!RegisterClassExW(&wc)) throw Exception(u"Cannot register window class " + ToText(className));
  }
  const HWND created = CreateWindowExW(exStyle, className, W(caption), style, bounds.left, bounds.top,
                                      bounds.right - bounds.left, bounds.bottom - bounds.top, owner, nullptr, instance, this);
  if (!created || !hwnd_) throw Exception(u"Error creating window of class " + ToText(className));
}

LRESULT Window::WndProc(UINT message, WPARAM wParam, LPARAM lParam) { return DefaultProc(message, wParam, lParam); }

LRESULT CALLBACK Window::StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  try {
    return self->WndProc(message, wParam, lParam);
  } catch (...) {
    if (Application) Application->HandleException();
    return 0;
  }
}

}  // namespace velmor
