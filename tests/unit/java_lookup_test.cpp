/*
 * Tests RunJavaLookup against a FakeRegistry. Each test fills the registry, runs the lookup
 * through Lookup with scripted answers to the WOW64 question, then checks three things: the
 * LauncherState, the calls the view recorded, and the fake's own counts of opens, readers created
 * and readers still live.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FakeRegistry.h"
#include "LookupCases.h"
#include "core/Exceptions.h"
#include "core/JavaLookup.h"

namespace velmor {
namespace {

using namespace lookup_cases;

// Keeps every SetStartEnabled call in order but only the last caption; caption stays nullopt when
// never set, which lets a test tell "no outcome step" apart from an empty caption.
struct RecordingView : LookupView {
  std::vector<bool> startEnabled;
  std::optional<Text> caption;
  void SetStartEnabled(bool enabled) override { startEnabled.push_back(enabled); }
  void SetJavaHomeCaption(const Text& text) override { caption = text; }
};

// Fresh per run; wow64Questions counts how often the lookup asked the WOW64 question and indexes
// the next scripted answer.
struct LookupRun {
  LauncherState state;
  RecordingView view;
  int wow64Questions = 0;
};

// Runs the lookup; wow64 gives the answer to each question in turn.
void Lookup(LookupRun& run, FakeRegistry& registry, const std::vector<bool>& wow64) {
  // wow64 is captured by value and run by reference; at() throws std::out_of_range when the lookup
  // asks more questions than answers were given, so an extra question fails the test.
  const LookupEnvironment env{
      registry,
      [&run, wow64] { return wow64.at(run.wow64Questions++); },
      [] { return Text(kExe); },
  };
  RunJavaLookup(run.state, run.view, env);
}

// Every case answers both questions with whether the fake machine is 64-bit; a javaHome of "none"
// means not found, so HomeDir stays empty, the caption is kNotFoundText and Start stays disabled
// after the first false.
TEST(JavaLookup, ProbeMatrix) {
  for (const auto& c : ProbeCases()) {
    SCOPED_TRACE(c.name);
    FakeRegistry registry(c.machine);
    c.setup(registry);
    LookupRun run;
    Lookup(run, registry, std::vector<bool>(2, c.machine == Machine::Bits64));

    const bool found = c.javaHome != u"none";
    EXPECT_EQ(run.state.JavaVER, c.javaVer);
    EXPECT_EQ(run.state.JavaHome, c.javaHome);
    EXPECT_EQ(run.state.HomeDir, found ? kExeDir : u"");
    EXPECT_EQ(run.view.startEnabled, (std::vector<bool>{false, found}));
    EXPECT_EQ(run.view.caption, found ? c.javaHome : kNotFoundText);
    EXPECT_EQ(run.wow64Questions, 2);
    EXPECT_EQ(registry.opens, c.opens);
    EXPECT_EQ(registry.created, c.readers);
    // Zero live readers means every reader created was freed again.
    EXPECT_EQ(registry.live, 0);
  }
}

// The refusals force a fallback through the access values: the version key opens only on its third
// try, the Home key on its second; in the expected tries the last field is true only for the try
// that opened.
TEST(JavaLookup, OpensTryTheAccessLadderWithTheReadersView) {
  FakeRegistry registry(Machine::Bits64);
  registry.SetString(View::Bits64, kVer, u"CurrentVersion", u"17")
      .SetString(View::Bits64, Home(u"17"), u"JavaHome", u"C:\\Java64")
      .Refuse(View::Bits64, kVer, reg::kKeyRead)
      .Refuse(View::Bits64, kVer, reg::kKeyReadNoNotify)
      .Refuse(View::Bits64, Home(u"17"), reg::kKeyRead);
  LookupRun run;
  Lookup(run, registry, {true, true});

  EXPECT_EQ(run.state.JavaHome, u"C:\\Java64");
  const std::vector<OpenCall> probe3{
      {kVer, 0x20119, false}, {kVer, 0x20109, false}, {kVer, 0x0101, true},
      {Home(u"17"), 0x20119, false}, {Home(u"17"), 0x20109, true},
  };
  // Guards the iterator arithmetic below from stepping before begin when fewer tries were
  // recorded.
  ASSERT_GE(registry.tries.size(), probe3.size());
  EXPECT_EQ(std::vector<OpenCall>(registry.tries.end() - probe3.size(), registry.tries.end()), probe3);
}

// The answer is asked for again before the 64-bit probes, not remembered.
TEST(JavaLookup, AsksIsWow64AgainBeforeTheWow64Probes) {
  FakeRegistry registry(Machine::Bits64);
  Register(registry, View::Bits32, u"1.8", u"C:\\Java32");
  LookupRun run;
  Lookup(run, registry, {false, true});
  EXPECT_EQ(registry.opens, (std::vector<OpenCall>{V(kRead, true), H(u"1.8", kRead, true), W(true),
                                                   H(u"1.8", kRead, true)}));
  EXPECT_EQ(run.state.JavaHome, u"C:\\Java32");
}

// Each failure case must raise ERegistryException with its message, free the reader it had
// created, create no further reader and skip the outcome step; JavaVER and JavaHome keep whatever
// the lookup had reached.
TEST(JavaLookup, ReadFailuresLeaveTheLookupAfterFreeingTheReader) {
  for (const auto& c : FailureCases()) {
    SCOPED_TRACE(c.name);
    FakeRegistry registry(Machine::Bits64);
    c.setup(registry);
    LookupRun run;
    try {
      Lookup(run, registry, {true, true});
      // Reached only when Lookup returns normally; an exception of another type leaves the loop
      // and fails the test.
      ADD_FAILURE() << "no failure raised";
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(registry.created, c.readers);  // no further probe
    EXPECT_EQ(registry.live, 0);
    EXPECT_EQ(run.view.startEnabled, std::vector<bool>{false});  // no outcome step
    EXPECT_EQ(run.view.caption, std::nullopt);
    EXPECT_EQ(run.state.JavaVER, c.javaVer);
    EXPECT_EQ(run.state.JavaHome, c.javaHome);
    EXPECT_EQ(run.state.HomeDir, u"");
  }
}

}  // namespace
}  // namespace velmor
