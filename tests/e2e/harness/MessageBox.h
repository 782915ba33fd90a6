#pragma once
// Reading a message box that another process shows: its caption, texts and
// buttons from its controls, and which system icon it shows from the screen.
#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

struct MessageBoxView {
  std::wstring caption;
  std::vector<std::wstring> texts;  // the static controls' texts, in order
  int buttons = 0;
  HWND icon = nullptr;  // the static control that holds the icon

  static MessageBoxView Of(HWND box);
};

// The system icon that the control shows: "stop", "warning", "information"
// or "question", or empty when its pixels match none of them within the
// time-out. Icon handles belong to the process that loaded them, and another
// process can neither compare them with its own nor read their bitmaps, so
// the icon is told by what is drawn: the control's pixels on the screen
// against each system icon drawn here at the control's size.
std::wstring ShownIcon(HWND iconControl, DWORD timeoutMs = 5000);

}  // namespace e2e
