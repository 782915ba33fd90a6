// What the window shows for each registry situation it can meet.
#include <gtest/gtest.h>

#include <ostream>

#include "harness/Scenario.h"

namespace e2e {
namespace {

using namespace std::string_literals;

// One registry setup and what the window must show for it; name doubles as the test's suffix
// through the generator at the end of the file.
struct LookupCase {
  const char* name;
  // Set when the case writes to the 64-bit registry view; such cases are skipped where
  // Is64BitWindows() reports a single view.
  bool needs64BitWindows;
  std::vector<RegEntry> registry;
  // The exact text expected in the Java home label, kNotFoundText when the lookup should find
  // nothing.
  std::wstring label;
  // Decides both whether Start is enabled and which button must end up with the focus: Start when
  // true, Exit when false.
  bool found;
};

RegEntry Version(View view, const wchar_t* version = L"1.8") {
  return StringValue(view, L"", L"CurrentVersion", version);
}
// Always writes under the key named 1.8, which is Version's default; type lets a case store
// REG_EXPAND_SZ instead of REG_SZ.
RegEntry Home(View view, const std::wstring& home, DWORD type = REG_SZ) {
  return StringValue(view, L"1.8", L"JavaHome", home, type);
}

constexpr View k32 = View::Bits32;
constexpr View k64 = View::Bits64;

// Built when the tests are registered, not while statics are: it allocates.
std::vector<LookupCase> Cases() {
  // The embedded-null case uses the s suffix so the std::wstring keeps the characters after the
  // null; a plain wide literal would end there and the case would prove nothing.
  return {
    {"Registered32", false, {Version(k32), Home(k32, L"C:\\Java\\jre32")}, L"C:\\Java\\jre32", true},
    {"Registered64Only", true, {Version(k64), Home(k64, L"C:\\Java\\jre64")}, L"C:\\Java\\jre64", true},
    {"BothViewsPrefer32",
     true,
     {Version(k32), Home(k32, L"C:\\Java\\jre32"), Version(k64), Home(k64, L"C:\\Java\\jre64")},
     L"C:\\Java\\jre32",
     true},
    {"NothingRegistered", false, {}, kNotFoundText, false},
    {"HomeIsTheMarker", false, {Version(k32), Home(k32, L"none")}, kNotFoundText, false},
    {"MarkerLetsThe64BitViewAnswer",
     true,
     {Version(k32), Home(k32, L"none"), Version(k64), Home(k64, L"C:\\Java\\jre64")},
     L"C:\\Java\\jre64",
     true},
    {"MarkerComparedWithCase", false, {Version(k32), Home(k32, L"NONE")}, L"NONE", true},
    {"HomeKeyWithoutJavaHome", false, {Version(k32), KeyOnly(k32, L"1.8")}, L"", true},
    {"EmptyHomeStopsTheSearch",
     true,
     {Version(k32), KeyOnly(k32, L"1.8"), Version(k64), Home(k64, L"C:\\Java\\jre64")},
     L"",
     true},
    {"ExpandSzShownUnexpanded",
     false,
     {Version(k32), Home(k32, L"%ProgramFiles%\\Java\\jre", REG_EXPAND_SZ)},
     L"%ProgramFiles%\\Java\\jre",
     true},
    {"AmpersandsKeptInTheText",
     false,
     {Version(k32), Home(k32, L"C:\\Tom & Jerry\\jre && co")},
     L"C:\\Tom & Jerry\\jre && co",
     true},
    {"TextEndsAtEmbeddedNull", false, {Version(k32), Home(k32, L"C:\\Java\\jre\0junk"s)}, L"C:\\Java\\jre", true},
  };
}

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class LookupOutcome : public testing::TestWithParam<LookupCase> {};

TEST_P(LookupOutcome, WindowShowsIt) {
  const LookupCase& c = GetParam();
  if (c.needs64BitWindows && !Is64BitWindows()) GTEST_SKIP() << "one registry view only";

  Scenario run;
  run.registry.Write(c.registry);
  const MainWindow main = run.StartAndFindWindow();
  ASSERT_TRUE(main.Complete());

  EXPECT_EQ(WindowText(main.javaHome), c.label);
  // The text keeps its ampersands; the labels draw one as a mnemonic prefix
  // and two as one.
  EXPECT_EQ(Style(main.javaHome) & SS_NOPREFIX, 0);
  EXPECT_EQ(Style(main.label1) & SS_NOPREFIX, 0);
  EXPECT_EQ(IsWindowEnabled(main.start) != FALSE, c.found);
  EXPECT_TRUE(IsWindowEnabled(main.exit));
  // Focus may settle after the window is found, so the check polls rather than reading it once.
  const HWND expectedFocus = c.found ? main.start : main.exit;
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(main.window) == expectedFocus; }))
      << "focus should be on " << (c.found ? "Start" : "Exit");
  EXPECT_EQ(Style(main.window) & WS_MAXIMIZEBOX, 0);
}

// Case names contain only letters and digits, which gtest requires of generated test names.
INSTANTIATE_TEST_SUITE_P(Registry, LookupOutcome, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
