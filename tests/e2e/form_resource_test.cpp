// The launcher whose form resource lacks one of the form's controls. The
// form's code reaches its controls through fields that the resource fills;
// a field left empty would be an access violation there, which no handler
// catches. Reading the form fails instead, as for any unreadable form: the
// "Application Error" box names the field, no window appears, and the
// launcher ends with exit code 1.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/FormStream.h"
#include "form/FormWriter.h"
#include "harness/Input.h"
#include "harness/Scenario.h"
#include "platform/UniqueHandle.h"

namespace e2e {
namespace {

constexpr wchar_t kFormResource[] = L"TFORM1";
constexpr WORD kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

struct ModuleTraits {
  using Handle = HMODULE;
  static Handle Empty() { return nullptr; }
  static void Release(Handle module) { ::FreeLibrary(module); }
};

std::vector<std::uint8_t> FormStreamOf(const std::wstring& exe) {
  const velmor::UniqueHandle<ModuleTraits> module(
      LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  const HRSRC info = module ? FindResourceExW(module.get(), RT_RCDATA, kFormResource, kNeutral) : nullptr;
  const HGLOBAL loaded = info ? LoadResource(module.get(), info) : nullptr;
  const auto* data = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (!data) return {};
  return {data, data + SizeofResource(module.get(), info)};
}

// Rewrites the executable's form resource without the named control.
testing::AssertionResult RemoveControl(const std::wstring& exe, const std::string& control) {
  const std::vector<std::uint8_t> stream = FormStreamOf(exe);
  if (stream.empty()) return testing::AssertionFailure() << "no form resource in the launcher's copy";
  velmor::form::Component form = velmor::form::ReadBinary(stream);
  if (std::erase_if(form.children, [&](const velmor::form::Component& child) { return child.name == control; }) != 1)
    return testing::AssertionFailure() << "the form has no control " << control;
  std::vector<std::uint8_t> changed = velmor::form::WriteBinary(form);

  const HANDLE update = BeginUpdateResourceW(exe.c_str(), FALSE);
  if (!update) return testing::AssertionFailure() << "BeginUpdateResourceW failed: " << GetLastError();
  const bool replaced = UpdateResourceW(update, RT_RCDATA, kFormResource, kNeutral, changed.data(),
                                        static_cast<DWORD>(changed.size()));
  if (!EndUpdateResourceW(update, replaced ? FALSE : TRUE) || !replaced)
    return testing::AssertionFailure() << "the form resource could not be replaced: " << GetLastError();
  if (FormStreamOf(exe) != changed) return testing::AssertionFailure() << "the copy does not hold the changed form";
  return testing::AssertionSuccess();
}

class FormWithoutControl : public testing::TestWithParam<const char*> {};

TEST_P(FormWithoutControl, FailsToStartWithTheApplicationErrorBoxNamingTheField) {
  const std::string control = GetParam();
  Scenario run;
  ASSERT_TRUE(RemoveControl(run.sandbox.LauncherPath(), control));
  run.StartLauncher();

  const HWND box = run.launcher->WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no message box; the launcher "
                          << (run.launcher->WaitForExit(0) ? "has ended" : "still runs");
  EXPECT_EQ(WindowText(box), L"Application Error");
  std::vector<std::wstring> texts;
  for (HWND child : ChildWindows(box)) {
    if (HasClass(child, L"Static") && !WindowText(child).empty()) texts.push_back(WindowText(child));
  }
  const std::wstring field(control.begin(), control.end());
  EXPECT_EQ(texts, std::vector<std::wstring>{L"Field " + field + L" has no control."});
  EXPECT_EQ(run.launcher->WaitForMainWindow(0), nullptr);

  ASSERT_TRUE(PressKey(box, VK_RETURN));  // on its OK button
  EXPECT_EQ(run.launcher->WaitForExit(kWindowTimeoutMs), 1u);
}

INSTANTIATE_TEST_SUITE_P(Launcher, FormWithoutControl, testing::Values("btnStart", "Label1", "lbJavaHome", "btnExit"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace e2e
