// The whole lookup on the real registry, through the real reader, IsWow64 and
// the executable path, with runtimes registered by the test itself.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "core/Exceptions.h"
#include "core/JavaLookup.h"
#include "main/Main.h"
#include "platform/ExecutablePath.h"
#include "platform/Registry.h"
#include "support/RegistryFixture.h"

namespace velmor {
namespace {

using test::RegView;
using test::SetRegistryString;

// Each view holds CurrentVersion here and, in a subkey named after that version, the JavaHome
// value.
constexpr wchar_t kJre[] = L"Software\\JavaSoft\\Java Runtime Environment";

// Writes CurrentVersion and then that version's JavaHome into the given view. ASSERT_TRUE returns
// only from this helper, so after a failed write the case goes on and fails at its expectations.
void Register(RegView view, const std::wstring& version, const std::wstring& home) {
  ASSERT_TRUE(SetRegistryString(view, kJre, L"CurrentVersion", version));
  ASSERT_TRUE(SetRegistryString(view, std::wstring(kJre) + L"\\" + version, L"JavaHome", home));
}

// Keeps the last value the lookup pushed to each control; nullopt means that setter was never
// called.
struct RecordingView : LookupView {
  std::optional<bool> startEnabled;
  std::optional<Text> caption;
  void SetStartEnabled(bool enabled) override { startEnabled = enabled; }
  void SetJavaHomeCaption(const Text& text) override { caption = text; }
};

TEST(JavaLookupOnTheRegistry, FindsTheRuntimeTheProbeOrderPrefers) {
  // Picks the expected column. With one view, "both views" writes the same key twice, so the later
  // 17 and C:\Java64 remain, while on 64-bit Windows the 32-bit view's runtime is expected.
  const bool win64 = test::Is64BitPrefix();
  const struct {
    const char* name;
    std::function<void()> setup;
    const char16_t* javaHome;  // expected; on a 32-bit system both views are one
    const char16_t* javaHome32BitSystem;
  } cases[] = {
      {"nothing registered", [] {}, u"none", u"none"},
      {"32-bit view", [] { Register(RegView::Bits32, L"1.8", L"C:\\Java32"); }, u"C:\\Java32", u"C:\\Java32"},
      {"64-bit view", [] { Register(RegView::Bits64, L"17", L"C:\\Java64"); }, u"C:\\Java64", u"C:\\Java64"},
      {"both views",
       [] {
         Register(RegView::Bits32, L"1.8", L"C:\\Java32");
         Register(RegView::Bits64, L"17", L"C:\\Java64");
       },
       u"C:\\Java32", u"C:\\Java64"},
      {"unexpanded home", [] { Register(RegView::Bits32, L"1.8", L"%ProgramFiles%\\Java"); },
       u"%ProgramFiles%\\Java", u"%ProgramFiles%\\Java"},
  };

  TRegistryFactory registry;
  const LookupEnvironment env{registry, IsWow64, ExecutablePath};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both views' JRE keys are scoped to one iteration, so a case's registrations end with it.
    const test::ScopedRegistryTree jre32(RegView::Bits32, kJre), jre64(RegView::Bits64, kJre);
    c.setup();
    LauncherState state;
    RecordingView view;
    RunJavaLookup(state, view, env);

    const Text expected = win64 ? c.javaHome : c.javaHome32BitSystem;
    // A case finds a runtime exactly when its expected home is not the not-found marker. Then
    // Start is enabled, the caption shows the home and HomeDir is the running program's directory;
    // otherwise the caption is kNotFoundText and HomeDir is empty.
    const bool found = expected != kNotFoundMarker;
    EXPECT_EQ(state.JavaHome, expected);
    EXPECT_EQ(view.startEnabled, found);
    EXPECT_EQ(view.caption, found ? expected : kNotFoundText);
    EXPECT_EQ(state.HomeDir, found ? ExtractFilePath(ExecutablePath()) : u"");
  }
}

TEST(JavaLookupOnTheRegistry, AValueOfAnotherTypeEndsTheLookup) {
  const test::ScopedRegistryTree jre32(RegView::Bits32, kJre), jre64(RegView::Bits64, kJre);
  // A DWORD CurrentVersion in the 32-bit view makes the string read throw.
  ASSERT_TRUE(test::SetRegistryDword(RegView::Bits32, kJre, L"CurrentVersion", 8));
  TRegistryFactory registry;
  LauncherState state;
  RecordingView view;
  // The ERegistryException is expected to leave RunJavaLookup; catching it here lets the test
  // check what the lookup had set before it failed.
  try {
    RunJavaLookup(state, view, {registry, IsWow64, ExecutablePath});
    ADD_FAILURE() << "no failure raised";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), u"Invalid data type for 'CurrentVersion'");
  }
  // Start was disabled before the read failed, the caption was never set, and JavaHome still holds
  // the not-found marker.
  EXPECT_EQ(view.startEnabled, false);
  EXPECT_EQ(view.caption, std::nullopt);
  EXPECT_EQ(state.JavaHome, kNotFoundMarker);
}

}  // namespace
}  // namespace velmor
