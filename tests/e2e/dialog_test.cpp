// The two boxes that report failures. A registry value of the wrong type
// during start-up: the exception dialog comes first, captioned with the title
// derived from the executable's name, and the window follows in the state the
// lookup reached. A failure before the form exists: a box of its own, and the
// launcher ends with exit code 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/FormStream.h"
#include "form/FormWriter.h"

#include "harness/Input.h"
#include "harness/MessageBox.h"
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

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class ExceptionDialog : public testing::TestWithParam<DialogCase> {};

TEST_P(ExceptionDialog, ShowsBeforeTheWindowAndLeavesStartDisabled) {
  const DialogCase& c = GetParam();
  Scenario run(c.launcherName);
  run.registry.Write(DwordValue(View::Bits32, L"", L"CurrentVersion", 8));
  run.StartLauncher();

  const HWND box = run.launcher->WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(run.launcher->WaitForMainWindow(0), nullptr) << "the window must not be visible before the dialog";

  const MessageBoxView shown = MessageBoxView::Of(box);
  EXPECT_EQ(shown.caption, c.title);
  EXPECT_EQ(shown.texts, std::vector<std::wstring>{L"Invalid data type for 'CurrentVersion'"});
  EXPECT_EQ(shown.buttons, 1) << "a single OK button";
  EXPECT_EQ(ShownIcon(shown.icon), L"stop");

  // An unowned box would get a taskbar button of its own, showing the title.
  const std::vector<HWND> windows = run.launcher->TopLevelWindows();
  const HWND owner = GetWindow(box, GW_OWNER);
  const bool ownedByLauncher = owner && std::find(windows.begin(), windows.end(), owner) != windows.end();
  EXPECT_TRUE(ownedByLauncher) << "the box is owned by " << owner << ", no window of the launcher";
  EXPECT_EQ(ExStyle(box) & WS_EX_APPWINDOW, 0);
  // The window is not shown yet, but exists, and takes no input either.
  const auto form = std::find_if(windows.begin(), windows.end(),
                                 [](HWND w) { return !HasClass(w, L"#32770") && WindowText(w) == kMainCaption; });
  ASSERT_NE(form, windows.end()) << "the window does not exist while the box is up";
  EXPECT_FALSE(IsWindowEnabled(*form));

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

// The form without one of its controls. The form's code reaches its controls
// through fields that the resource fills; a field left empty would be an
// access violation there, which no handler catches, so reading fails instead.
std::string WithoutControl(const std::string& form, std::string_view control) {
  const std::vector<std::uint8_t> bytes(form.begin(), form.end());
  velmor::form::Component root = velmor::form::ReadBinary(bytes);
  if (std::erase_if(root.children, [&](const velmor::form::Component& child) { return child.name == control; }) != 1)
    return {};
  const std::vector<std::uint8_t> changed = velmor::form::WriteBinary(root);
  return {changed.begin(), changed.end()};
}

// The launcher's copy carries a form resource that it cannot read, made
// from its own: the failure leaves the program block before any window is
// shown.
struct StartupFailureCase {
  const char* name;
  std::string (*spoil)(const std::string& form);  // empty when the form does not allow it
  const wchar_t* text;
};

const StartupFailureCase kStartupFailures[] = {  // NOLINT(cert-err58-cpp): function pointers only; the lambdas run in tests
    {"NotAFormStream", [](const std::string&) { return std::string("not a form"); }, L"Invalid stream format."},
    {"StreamCutShort", [](const std::string& form) { return form.substr(0, form.size() / 2); }, L"Stream read error."},
    {"FormOfAnotherClass",
     [](const std::string& form) {
       const auto at = form.find("TForm1");
       return at == std::string::npos ? std::string() : std::string(form).replace(at, 6, "TForm2");
     },
     L"Resource of TForm1 describes class TForm2."},
    {"WithoutBtnStart", [](const std::string& form) { return WithoutControl(form, "btnStart"); },
     L"Field btnStart has no control."},
    {"WithoutLabel1", [](const std::string& form) { return WithoutControl(form, "Label1"); }, L"Field Label1 has no control."},
    {"WithoutLbJavaHome", [](const std::string& form) { return WithoutControl(form, "lbJavaHome"); },
     L"Field lbJavaHome has no control."},
    {"WithoutBtnExit", [](const std::string& form) { return WithoutControl(form, "btnExit"); },
     L"Field btnExit has no control."},
};

void PrintTo(const StartupFailureCase& c, std::ostream* out) { *out << c.name; }

class StartupFailure : public testing::TestWithParam<StartupFailureCase> {};

TEST_P(StartupFailure, ShowsApplicationErrorAndEndsWithExitCodeOne) {
  const StartupFailureCase& c = GetParam();
  Scenario run;
  const std::optional<std::string> form = run.sandbox.Form();
  ASSERT_TRUE(form) << "the launcher holds no form resource";
  const std::string spoilt = c.spoil(*form);
  ASSERT_FALSE(spoilt.empty()) << "the form resource no longer allows this case";
  ASSERT_NO_FATAL_FAILURE(run.sandbox.RewriteForm(spoilt));
  run.RegisterSandboxJava();
  run.StartLauncher();

  const HWND box = run.launcher->WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(run.launcher->WaitForMainWindow(0), nullptr) << "no window may be shown";
  const MessageBoxView shown = MessageBoxView::Of(box);
  EXPECT_EQ(shown.caption, L"Application Error");
  EXPECT_EQ(shown.texts, std::vector<std::wstring>{c.text});
  EXPECT_EQ(shown.buttons, 1) << "a single OK button";
  EXPECT_EQ(ShownIcon(shown.icon), L"stop");
  EXPECT_EQ(run.launcher->WaitForExit(0), std::nullopt) << "the launcher must wait for the box";

  PressKey(box, VK_RETURN);  // on its OK button
  EXPECT_EQ(run.launcher->WaitForExit(), std::optional<DWORD>(1));
  EXPECT_TRUE(run.sandbox.Records().empty()) << "nothing may be started";
}

INSTANTIATE_TEST_SUITE_P(Form, StartupFailure, testing::ValuesIn(kStartupFailures),
                         [](const testing::TestParamInfo<StartupFailureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
