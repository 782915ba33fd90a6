/*
 * Thin wrappers that read another process's window text, class, styles, size and focus, a font
 * measurement at a given resolution, a check that a window's thread answers, and a lookup of the
 * launcher's controls by class and caption.
 */
#include "harness/Window.h"

#include "harness/Input.h"

namespace e2e {
std::wstring WindowText(HWND window) {
  wchar_t buffer[1024];
  const int n = GetWindowTextW(window, buffer, ARRAYSIZE(buffer));
  // At most 1023 characters; a failed or empty read gives an empty string.
  return std::wstring(buffer, n > 0 ? n : 0);
}

std::wstring ClassName(HWND window) {
  wchar_t buffer[256];
  const int n = GetClassNameW(window, buffer, ARRAYSIZE(buffer));
  return std::wstring(buffer, n > 0 ? n : 0);
}

bool HasClass(HWND window, const wchar_t* className) { return lstrcmpiW(ClassName(window).c_str(), className) == 0; }

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  // Only direct children, in z order.
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

LONG Style(HWND window) { return GetWindowLongW(window, GWL_STYLE); }
LONG ExStyle(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }

SIZE ClientSize(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

int FormTextHeightAt(int dpi) {
  // A negative height asks for the character height: 96 dpi gives -11, and 192 dpi gives -22.
  HFONT font = CreateFontW(-MulDiv(11, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, L"0", 1, &size);
  // The old object goes back in before the font is deleted, because a font still selected into a
  // DC must not be deleted.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return size.cy;
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // Null when the window's thread has no GUI information or the call fails.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

Answer Ping(HWND window, UINT message, DWORD timeoutMs) {
  wchar_t buffer[256];
  // Only WM_GETTEXT gets a buffer; any other message is sent with zero parameters.
  const WPARAM wParam = message == WM_GETTEXT ? ARRAYSIZE(buffer) : 0;
  const LPARAM lParam = message == WM_GETTEXT ? reinterpret_cast<LPARAM>(buffer) : 0;
  DWORD_PTR result = 0;
  const ULONGLONG begin = GetTickCount64();
  const bool answered =
      SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_BLOCK, timeoutMs, &result) != 0;
  return {answered, static_cast<DWORD>(GetTickCount64() - begin)};
}

MainWindow MainWindow::Of(HWND window) {
  MainWindow m;
  m.window = window;
  std::vector<HWND> statics;
  for (HWND child : ChildWindows(window)) {
    if (HasClass(child, L"Static")) statics.push_back(child);
    if (HasClass(child, L"Button")) {
      const std::wstring caption = WindowText(child);
      // Captions must match exactly; if two buttons match, the later one wins.
      if (caption == L"Start Velmor") m.start = child;
      if (caption == L"Exit") m.exit = child;
    }
  }
  // Label1 comes first: it is created before lbJavaHome.
  if (statics.size() >= 2) {
    // With fewer than two statics both stay null, so Complete() is false.
    m.label1 = statics[0];
    m.javaHome = statics[1];
  }
  return m;
}

void MainWindow::ClickStart() const { Click(start); }
void MainWindow::ClickExit() const { Click(exit); }

}  // namespace e2e
