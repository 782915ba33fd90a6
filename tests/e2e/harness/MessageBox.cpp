#include "harness/MessageBox.h"

#include <cstdint>
#include <cstdlib>

#include "harness/Window.h"
#include "support/Canvas.h"

namespace e2e {

MessageBoxView MessageBoxView::Of(HWND box) {
  MessageBoxView view;
  view.caption = WindowText(box);
  for (HWND child : ChildWindows(box)) {
    if (HasClass(child, L"Button")) ++view.buttons;
    if (!HasClass(child, L"Static")) continue;
    if ((Style(child) & SS_TYPEMASK) == SS_ICON)
      view.icon = child;
    else if (!WindowText(child).empty())
      view.texts.push_back(WindowText(child));
  }
  return view;
}

namespace {

using velmor::test::Canvas;
using velmor::test::Pixels;

// The system icon drawn at this size: its colours, and which pixels it
// covers whole (those that look the same drawn on black and on white).
struct Reference {
  const wchar_t* name;
  Pixels colours;
  std::vector<bool> opaque;
};

Reference Draw(const wchar_t* name, LPCWSTR icon, int width, int height) {
  Reference reference{name, {}, {}};
  Canvas canvas(width, height);
  if (!canvas.Valid()) return reference;
  Pixels onBlack, onWhite;
  for (COLORREF background : {RGB(0, 0, 0), RGB(255, 255, 255)}) {
    canvas.Fill(background);
    DrawIconEx(canvas.Dc(), 0, 0, LoadIconW(nullptr, icon), width, height, 0, nullptr, DI_NORMAL);
    (background ? onWhite : onBlack) = canvas.Read();
  }
  reference.colours = onBlack;
  for (size_t i = 0; i < onBlack.size(); ++i) reference.opaque.push_back(onBlack[i] == onWhite[i]);
  return reference;
}

int Distance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8)
    sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return sum;
}

// Whether nearly every pixel that the icon covers whole shows its colour.
bool Shows(const Pixels& screen, const Reference& reference) {
  int covered = 0, matching = 0;
  for (size_t i = 0; i < screen.size() && i < reference.colours.size(); ++i) {
    if (!reference.opaque[i]) continue;
    ++covered;
    matching += Distance(screen[i], reference.colours[i]) <= 24;
  }
  return covered > 0 && matching * 100 >= covered * 95;
}

Pixels Capture(HWND control, int width, int height) {
  Canvas canvas(width, height);
  if (!canvas.Valid()) return {};
  POINT origin{0, 0};
  ClientToScreen(control, &origin);
  HDC screen = GetDC(nullptr);
  BitBlt(canvas.Dc(), 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  ReleaseDC(nullptr, screen);
  return canvas.Read();
}

}  // namespace

std::wstring ShownIcon(HWND iconControl, DWORD timeoutMs) {
  if (!iconControl) return {};
  RECT client{};
  GetClientRect(iconControl, &client);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return {};
  const Reference references[] = {
      Draw(L"stop", IDI_HAND, width, height),
      Draw(L"warning", IDI_EXCLAMATION, width, height),
      Draw(L"information", IDI_ASTERISK, width, height),
      Draw(L"question", IDI_QUESTION, width, height),
  };
  // Painting may lag behind the window's showing, and another window of the
  // prefix may cover it: look again until the time is up, raising the box in
  // between. Wine puts its
  // window above another Wine's only when its own stacking changes, so
  // raising a window that is already its topmost takes a round trip through
  // the topmost band.
  const HWND box = GetAncestor(iconControl, GA_ROOT);
  constexpr UINT kRaise = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  do {
    const Pixels screen = Capture(iconControl, width, height);
    for (const Reference& reference : references)
      if (Shows(screen, reference)) return reference.name;
    SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, kRaise);
    SetWindowPos(box, HWND_NOTOPMOST, 0, 0, 0, 0, kRaise);
    Sleep(50);
  } while (GetTickCount64() < deadline);
  return {};
}

}  // namespace e2e
