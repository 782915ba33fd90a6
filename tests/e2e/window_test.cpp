// The window itself: its frame, size, place, controls and keyboard, and the
// two ways the launcher ends while idle.
#include <gtest/gtest.h>

#include "harness/Input.h"
#include "harness/Scenario.h"

namespace e2e {
namespace {

RECT ClientRectOf(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

class Window : public testing::Test {
 protected:
  void SetUp() override {
    run_.RegisterSandboxJava();
    main_ = run_.StartAndFindWindow();
    ASSERT_TRUE(main_.Complete());
  }
  Scenario run_;
  MainWindow main_;
};

TEST_F(Window, FrameSizeAndPlacement) {
  ASSERT_EQ(ScreenDpi(), 96) << "the sizes below hold at 96 dpi";
  const HWND w = main_.window;
  const SIZE client = ClientSize(w);
  EXPECT_EQ(client.cx, 433);
  EXPECT_EQ(client.cy, 108);

  const LONG style = Style(w);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  EXPECT_TRUE(ExStyle(w) & WS_EX_APPWINDOW);
  EXPECT_EQ(GetWindow(w, GW_OWNER), nullptr);

  RECT work{}, outer{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(w, &outer);
  const int centreX2 = work.left + work.right - (outer.left + outer.right);
  const int centreY2 = work.top + work.bottom - (outer.top + outer.bottom);
  EXPECT_LE(std::abs(centreX2), 2) << "window " << Describe(outer) << " work area " << Describe(work);
  EXPECT_LE(std::abs(centreY2), 2) << "window " << Describe(outer) << " work area " << Describe(work);
}

TEST_F(Window, ControlsSitWhereTheLayoutPutsThem) {
  struct Expected {
    HWND control;
    const wchar_t* caption;
    RECT rect;
    bool sizedByText;  // an auto-sized label follows the font's own metrics
  };
  const Expected controls[] = {
      {main_.label1, L"Java Home:", {8, 8, 8 + 66, 8 + 13}, true},
      {main_.javaHome, nullptr, {80, 8, 80 + 335, 8 + 30}, false},
      {main_.start, L"Start Velmor", {8, 44, 8 + 201, 44 + 45}, false},
      {main_.exit, L"Exit", {215, 44, 215 + 201, 44 + 45}, false},
  };
  for (const auto& c : controls) {
    const std::string name = testing::PrintToString(WindowText(c.control));
    if (c.caption) {
      EXPECT_EQ(WindowText(c.control), c.caption);
    }
    const RECT r = ClientRectOf(c.control);
    if (c.sizedByText) {
      EXPECT_EQ(r.left, c.rect.left) << name;
      EXPECT_EQ(r.top, c.rect.top) << name;
      EXPECT_GT(r.right - r.left, 0) << name;
    } else {
      EXPECT_EQ(Describe(r), Describe(c.rect)) << name;
    }
    EXPECT_TRUE(IsWindowVisible(c.control)) << name;
  }
  EXPECT_TRUE(Style(main_.start) & WS_TABSTOP);
  EXPECT_TRUE(Style(main_.exit) & WS_TABSTOP);
}

TEST_F(Window, HiddenApplicationWindowStaysOffTheTaskbar) {
  int visible = 0;
  bool applicationWindow = false;
  for (HWND w : run_.launcher->TopLevelWindows()) {
    if (IsWindowVisible(w)) {
      ++visible;
      continue;
    }
    if (WindowText(w).empty() && (ExStyle(w) & WS_EX_TOOLWINDOW)) applicationWindow = true;
  }
  EXPECT_EQ(visible, 1) << "only the launcher's window is shown";
  EXPECT_TRUE(applicationWindow) << "no hidden tool window with an empty caption";
}

TEST_F(Window, TabAndShiftTabMoveBetweenButtonsEscapeDoesNothingEnterClicks) {
  const auto focusMovesTo = [&](HWND control) { return WaitUntil([&] { return FocusOf(main_.window) == control; }); };
  ASSERT_TRUE(focusMovesTo(main_.start));
  PressKey(main_.window, VK_RETURN);
  EXPECT_EQ(run_.sandbox.WaitForRecords(1).size(), 1u) << "Enter on Start starts the runtime";

  PressKey(main_.window, VK_TAB);
  EXPECT_TRUE(focusMovesTo(main_.exit)) << "Tab from Start";
  PressKey(main_.window, VK_TAB);
  EXPECT_TRUE(focusMovesTo(main_.start)) << "Tab from Exit";
  PressKey(main_.window, VK_TAB, {VK_SHIFT});
  ASSERT_TRUE(focusMovesTo(main_.exit)) << "Shift+Tab from Start";

  // Input is taken in order: once the Shift+Tab after Escape has moved the
  // focus back to Start, Escape has been handled, and it left the focus on
  // Exit (from the form itself or from Start, Shift+Tab ends on Exit).
  PressKey(main_.window, VK_ESCAPE);
  PressKey(main_.window, VK_TAB, {VK_SHIFT});
  EXPECT_TRUE(focusMovesTo(main_.start)) << "Escape moved the focus, or the window stopped taking keys";
  EXPECT_FALSE(run_.launcher->WaitForExit(0)) << "Escape must not end the launcher";
  EXPECT_TRUE(IsWindowVisible(main_.window));

  PressKey(main_.window, VK_TAB);
  ASSERT_TRUE(focusMovesTo(main_.exit));
  PressKey(main_.window, VK_RETURN);
  EXPECT_EQ(run_.launcher->WaitForExit(), 0u) << "Enter on Exit ends the launcher";
}

struct IdleEnd {
  const char* name;
  void (*act)(const MainWindow&);
};

const IdleEnd kIdleEnds[] = {  // NOLINT(cert-err58-cpp): function pointers only; the lambdas run in tests
    {"ExitButton", [](const MainWindow& m) { m.ClickExit(); }},
    // What a window manager or a taskbar sends; no input reaches it here.
    {"CloseMessage", [](const MainWindow& m) { PostMessageW(m.window, WM_CLOSE, 0, 0); }},
    {"AltF4", [](const MainWindow& m) { PressKey(m.window, VK_F4, {VK_MENU}); }},
};

class EndWhileIdle : public testing::TestWithParam<IdleEnd> {};

TEST_P(EndWhileIdle, ExitCodeZeroAtOnce) {
  Scenario run;
  const MainWindow main = run.StartAndFindWindow();
  ASSERT_TRUE(main.Complete());
  GetParam().act(main);
  // An orderly end under Wine takes a few seconds; a hang takes for ever.
  EXPECT_EQ(run.launcher->WaitForExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Launcher, EndWhileIdle, testing::ValuesIn(kIdleEnds),
                         [](const testing::TestParamInfo<IdleEnd>& info) { return info.param.name; });

// A shortcut set to run maximized starts the program with SW_SHOWMAXIMIZED.
// The missing maximize box only takes the caption's button and the menu item
// away: the window opens maximized, its controls where they always are, in
// its top-left corner.
TEST(ShowCommand, AShortcutSetToRunMaximizedOpensTheWindowMaximized) {
  Scenario run;
  run.RegisterSandboxJava();
  run.showCommand = SW_SHOWMAXIMIZED;
  const MainWindow main = run.StartAndFindWindow();
  ASSERT_TRUE(main.Complete());
  RECT work{}, outer{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The state and the size change one after the other, in the launcher's
  // own time.
  const bool covers = WaitUntil([&] {
    GetWindowRect(main.window, &outer);
    return IsZoomed(main.window) && outer.left <= work.left && outer.top <= work.top && outer.right >= work.right &&
           outer.bottom >= work.bottom;
  });
  EXPECT_TRUE(covers) << (IsZoomed(main.window) ? "maximized" : "not maximized") << ", window " << Describe(outer)
                      << ", work area " << Describe(work);
  EXPECT_EQ(Style(main.window) & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  EXPECT_EQ(Describe(ClientRectOf(main.start)), Describe({8, 44, 8 + 201, 44 + 45}));
  EXPECT_EQ(Describe(ClientRectOf(main.exit)), Describe({215, 44, 215 + 201, 44 + 45}));
}

TEST(HighResolution, ClientAreaScalesWithTheTextHeight) {
  const int textHeight = FormTextHeightAt(144);
  ScreenResolution dpi(144);
  Scenario run;
  run.RegisterSandboxJava();
  const MainWindow main = run.StartAndFindWindow();
  ASSERT_TRUE(main.Complete());

  const SIZE client = ClientSize(main.window);
  EXPECT_NEAR(client.cx, MulDiv(433, textHeight, 13), 3) << "text height " << textHeight;
  EXPECT_NEAR(client.cy, MulDiv(108, textHeight, 13), 3) << "text height " << textHeight;
  EXPECT_GT(client.cx, 433 * 13 / 10);
  const RECT exit = ClientRectOf(main.exit);
  EXPECT_NEAR(exit.right, MulDiv(416, textHeight, 13), 3) << "the controls scale with the window";
}

}  // namespace
}  // namespace e2e
