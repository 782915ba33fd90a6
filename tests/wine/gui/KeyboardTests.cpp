// The keyboard as a user gives it: real key presses through SendInput into
// the thread's input queue, handled by the application's message loop.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SentMessages.h"
#include "TestForm.h"

namespace velmor::test {
namespace {

struct Stroke {
  WORD key;
  bool up;
};

// Sends the strokes as one piece of input and handles what arrives.
void Type(TApplication& application, const std::vector<Stroke>& strokes) {
  std::vector<INPUT> inputs;
  for (const Stroke& stroke : strokes) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = stroke.key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(stroke.key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = stroke.up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  }
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size())
      << "error " << GetLastError();
  application.ProcessMessages();
}

// Keys go to the foreground window's focus.
::testing::AssertionResult InFront(TApplication& application, HWND window) {
  for (int attempt = 0; attempt < 50 && GetForegroundWindow() != window; ++attempt) {
    SetForegroundWindow(window);
    application.ProcessMessages();
    Sleep(20);
  }
  if (GetForegroundWindow() == window) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the form did not become the foreground window";
}

bool ClearedBy(const SentMessages::Sent& sent, HWND window, WORD cue) {
  return sent.window == window && sent.message == WM_CHANGEUISTATE && LOWORD(sent.wParam) == UIS_CLEAR &&
         (HIWORD(sent.wParam) & cue) == cue;
}

// A window opened with the mouse starts with its focus rectangles and
// access-key underlines hidden; a key that moves the focus shows the
// focus, Alt shows the access keys. The top-level window is told, and tells
// its controls. Wine keeps no such state and draws both cues anyway, so the
// test reads what the window is sent; where the system keeps the state, it
// also reads the state back from the focused button.
TEST_F(GuiTest, KeysShowTheCuesThatAWindowOpenedWithTheMouseHides) {
  TTestForm* form = CreateTestForm(kButtonsForm);
  const HWND window = form->Handle();
  ASSERT_TRUE(InFront(application_, window));

  const struct {
    const char* name;
    std::vector<Stroke> strokes;
    WORD cue;
  } cases[] = {
      {"Tab", {{VK_TAB, false}, {VK_TAB, true}}, UISF_HIDEFOCUS},
      {"Shift+Tab", {{VK_SHIFT, false}, {VK_TAB, false}, {VK_TAB, true}, {VK_SHIFT, true}}, UISF_HIDEFOCUS},
      // Alt let go alone enters the system menu's keyboard mode; Escape leaves it.
      {"Alt", {{VK_MENU, false}, {VK_MENU, true}, {VK_ESCAPE, false}, {VK_ESCAPE, true}}, UISF_HIDEACCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageW(window, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    const bool keepsState = (SendMessageW(GetFocus(), WM_QUERYUISTATE, 0, 0) & c.cue) != 0;
    const SentMessages sent({WM_CHANGEUISTATE});
    ASSERT_TRUE(sent.Hooked());
    Type(application_, c.strokes);
    EXPECT_TRUE(std::ranges::any_of(sent.All(), [&](const auto& s) { return ClearedBy(s, window, c.cue); }))
        << "the form was not told to show the cue (" << sent.All().size() << " other UI state changes)";
    if (keepsState) {
      EXPECT_EQ(SendMessageW(GetFocus(), WM_QUERYUISTATE, 0, 0) & c.cue, 0) << "the cue is still hidden";
    }
  }
  EXPECT_TRUE(IsWindowVisible(window));
}

// A held key repeats its key-down; a button clicks when Space is let go, so
// holding Space clicks once, however long it is held.
TEST_F(GuiTest, SpaceHeldDownClicksTheFocusedButtonOncePerPress) {
  TTestForm* form = CreateTestForm(kButtonsForm);
  ASSERT_TRUE(InFront(application_, form->Handle()));
  ASSERT_EQ(GetFocus(), form->btnA->Handle());

  Type(application_, std::vector<Stroke>(6, {VK_SPACE, false}));
  EXPECT_TRUE(form->clicks.empty()) << form->clicks.size() << " click(s) while Space was still down";
  Type(application_, {{VK_SPACE, true}});
  EXPECT_EQ(form->clicks, std::vector<std::string>{"btnA"});
  Type(application_, {{VK_SPACE, false}, {VK_SPACE, true}});
  EXPECT_EQ(form->clicks, (std::vector<std::string>{"btnA", "btnA"}));
}

}  // namespace
}  // namespace velmor::test
