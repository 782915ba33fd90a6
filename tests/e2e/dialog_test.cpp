// A registry value of the wrong type during start-up: the exception dialog
// comes first, captioned with the title derived from the executable's name,
// and the window follows in the state the lookup reached.
#include <gtest/gtest.h>

#include "harness/Input.h"
#include "harness/Scenario.h"

namespace e2e {
namespace {

struct DialogCase {
  const char* name;
  const wchar_t* launcherName;
  const wchar_t* title;
};

const DialogCase kCases[] = {
    {"OwnName", L"VelmorLauncher.exe", L"Velmorlauncher"},
    {"DottedName", L"ABC.DEF.exe", L"Abc"},
};

class ExceptionDialog : public testing::TestWithParam<DialogCase> {};

TEST_P(ExceptionDialog, ShowsBeforeTheWindowAndLeavesStartDisabled) {
  const DialogCase& c = GetParam();
  Scenario run(c.launcherName);
  run.registry.Write(DwordValue(View::Bits32, L"", L"CurrentVersion", 8));
  run.StartLauncher();

  const HWND box = run.launcher->WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(run.launcher->WaitForMainWindow(0), nullptr) << "the window must not be visible before the dialog";
  EXPECT_EQ(WindowText(box), c.title);

  std::vector<std::wstring> texts;
  int buttons = 0;
  bool icon = false;
  for (HWND child : ChildWindows(box)) {
    if (HasClass(child, L"Button")) ++buttons;
    if (HasClass(child, L"Static") && (Style(child) & SS_TYPEMASK) == SS_ICON) icon = true;
    if (HasClass(child, L"Static") && !WindowText(child).empty()) texts.push_back(WindowText(child));
  }
  EXPECT_EQ(texts, std::vector<std::wstring>{L"Invalid data type for 'CurrentVersion'"});
  EXPECT_EQ(buttons, 1) << "a single OK button";
  EXPECT_TRUE(icon) << "the stop icon";

  PressKey(box, VK_RETURN);  // on its OK button
  const HWND window = run.launcher->WaitForMainWindow();
  ASSERT_NE(window, nullptr) << "the window must follow the dialog";
  const MainWindow main = MainWindow::Of(window);
  ASSERT_TRUE(main.Complete());
  EXPECT_EQ(WindowText(main.javaHome), L"...");
  EXPECT_FALSE(IsWindowEnabled(main.start));
  EXPECT_EQ(Style(window) & WS_MAXIMIZEBOX, 0);
  EXPECT_FALSE(IsWindowVisible(box));
}

INSTANTIATE_TEST_SUITE_P(Title, ExceptionDialog, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
