/*
 * Each case pairs a machine kind and a setup that fills a FakeRegistry with the expected results:
 * the version and home texts, the ordered log of OpenKeyReadOnly calls, and the access mask of
 * every reader created. A test builds a fresh registry, runs setup, runs the lookup, and compares
 * against the registry's opens and created lists. V, W and H build the expected log entries. Both
 * tables are function-local statics, built once on first use and shared by every test that reads
 * them.
 */
#pragma once
// The registry situations of the lookup's tests, shared by the lookup's unit
// tests and its allocation-failure sweep: each outcome the fake registry can
// give, with what the lookup must make of it.
#include <cstdint>
#include <functional>
#include <vector>

#include "FakeRegistry.h"
#include "core/JavaLookup.h"

namespace velmor::lookup_cases {

using fake::FakeRegistry;
using fake::Machine;
using fake::OpenCall;
using fake::Value;
using fake::View;

// On a 64-bit fake machine, kRead reaches the 32-bit view and kRead64's KEY_WOW64_64KEY selects
// the 64-bit view; on a 32-bit machine both reach the one view.
constexpr std::uint32_t kRead = reg::kKeyRead;
constexpr std::uint32_t kRead64 = reg::kKeyRead | reg::kKeyWow64_64Key;
constexpr char16_t kVer[] = u"Software\\JavaSoft\\Java Runtime Environment";
// On a 64-bit machine FakeRegistry maps this path to the 32-bit view's kVer, whichever view the
// access selects.
constexpr char16_t kWowVer[] = u"Software\\WOW6432node\\JavaSoft\\Java Runtime Environment";
constexpr char16_t kExe[] = u"C:\\Program Files\\Velmor\\VelmorLauncher.exe";
constexpr char16_t kExeDir[] = u"C:\\Program Files\\Velmor\\";

// Home(u"1.8") is kVer plus "\1.8"; Home(u"") ends in a lone backslash, which the fake ignores, so
// it opens the version key itself.
inline Text Home(const Text& version) { return Text(kVer) + u"\\" + version; }
inline OpenCall V(std::uint32_t access, bool opened) { return {kVer, access, opened}; }
// W records plain kRead because the fake logs KEY_READ plus the reader's WOW64 bits, and this path
// is opened by a reader without them.
inline OpenCall W(bool opened) { return {kWowVer, kRead, opened}; }
inline OpenCall H(const Text& version, std::uint32_t access, bool opened) { return {Home(version), access, opened}; }

// A runtime registered the usual way: version key and home key.
inline void Register(FakeRegistry& r, View view, const Text& version, const Text& home) {
  // Both values go into the same view, each stored with a terminating null.
  r.SetString(view, kVer, u"CurrentVersion", version).SetString(view, Home(version), u"JavaHome", home);
}

// The lookup runs to its outcome; IsWow64 answers true on a 64-bit machine.
struct ProbeCase {
  const char* name;
  Machine machine;
  std::function<void(FakeRegistry&)> setup;
  Text javaVer, javaHome;  // expected
  // Compared entry by entry with FakeRegistry::opens, so an extra or missing open fails the case.
  std::vector<OpenCall> opens;
  // Compared with FakeRegistry::created: one kRead reader, or a second kRead64 reader when the
  // 64-bit view is probed.
  std::vector<std::uint32_t> readers;
};

inline const std::vector<ProbeCase>& ProbeCases() {
  static const std::vector<ProbeCase> cases{
      {"32-bit Windows reads only the one view, with KEY_READ", Machine::Bits32,
       [](FakeRegistry& r) { Register(r, View::Bits32, u"1.8", u"C:\\Java\\jre8"); },
       u"1.8", u"C:\\Java\\jre8", {V(kRead, true), H(u"1.8", kRead, true)}, {kRead}},
      {"64-bit, 32-bit view only: probe 2 finds it, probe 3 skipped", Machine::Bits64,
       [](FakeRegistry& r) { Register(r, View::Bits32, u"1.8", u"C:\\Java32"); },
       u"1.8", u"C:\\Java32", {W(true), H(u"1.8", kRead, true)}, {kRead}},
      {"64-bit, 64-bit view only: probe 3 finds it with 0x20119", Machine::Bits64,
       [](FakeRegistry& r) { Register(r, View::Bits64, u"17", u"C:\\Java64"); },
       u"17", u"C:\\Java64",
       {W(false), H(u"", kRead, false), V(kRead64, true), H(u"17", kRead64, true)}, {kRead, kRead64}},
      {"64-bit, both views: the 32-bit registration wins", Machine::Bits64,
       [](FakeRegistry& r) {
         // Only the 32-bit view is read: the log holds two opens and one reader, so the 64-bit
         // registration is never touched.
         Register(r, View::Bits32, u"1.8", u"C:\\Java32");
         Register(r, View::Bits64, u"17", u"C:\\Java64");
       },
       u"1.8", u"C:\\Java32", {W(true), H(u"1.8", kRead, true)}, {kRead}},
      {"64-bit, nothing registered", Machine::Bits64, [](FakeRegistry&) {},
       u"", u"none", {W(false), H(u"", kRead, false), V(kRead64, false), H(u"", kRead64, false)},
       {kRead, kRead64}},
      {"32-bit, nothing registered", Machine::Bits32, [](FakeRegistry&) {},
       u"", u"none", {V(kRead, false), H(u"", kRead, false)}, {kRead}},
      {"JavaHome reading exactly none counts as not found and lets probe 3 run", Machine::Bits64,
       [](FakeRegistry& r) { Register(r, View::Bits32, u"1.8", u"none"); },
       u"1.8", u"none",
       {W(true), H(u"1.8", kRead, true), V(kRead64, false), H(u"1.8", kRead64, false)}, {kRead, kRead64}},
      {"NONE in upper case is a Java home", Machine::Bits64,
       [](FakeRegistry& r) { Register(r, View::Bits32, u"1.8", u"NONE"); },
       u"1.8", u"NONE", {W(true), H(u"1.8", kRead, true)}, {kRead}},
      {"version key not to be opened in the 64-bit view: probe 3 uses probe 2's version",
       Machine::Bits64,
       [](FakeRegistry& r) {
         // The 64-bit view gets its home key only; SetString there also creates kVer in that view,
         // which the refusals below then make unopenable at every ladder access.
         r.SetString(View::Bits32, kVer, u"CurrentVersion", u"1.8");
         r.SetString(View::Bits64, Home(u"1.8"), u"JavaHome", u"C:\\Java64");
         for (const auto access : reg::kReadOnlyAccessLadder) r.Refuse(View::Bits64, kVer, access);
       },
       u"1.8", u"C:\\Java64",
       {W(true), H(u"1.8", kRead, false), V(kRead64, false), H(u"1.8", kRead64, true)}, {kRead, kRead64}},
      {"empty CurrentVersion: the home key is the version key plus one backslash", Machine::Bits32,
       [](FakeRegistry& r) {
         // With an empty version, the home key is the version key itself, so JavaHome is stored
         // beside CurrentVersion.
         r.SetString(View::Bits32, kVer, u"CurrentVersion", u"");
         r.SetString(View::Bits32, kVer, u"JavaHome", u"C:\\Flat");
       },
       u"", u"C:\\Flat", {V(kRead, true), H(u"", kRead, true)}, {kRead}},
      {"version key without CurrentVersion", Machine::Bits32,
       [](FakeRegistry& r) { r.AddKey(View::Bits32, kVer); },
       u"", u"", {V(kRead, true), H(u"", kRead, true)}, {kRead}},
      {"home key without JavaHome: found with empty text, probe 3 not run", Machine::Bits64,
       [](FakeRegistry& r) {
         // An existing home key without JavaHome yields empty text, which is not "none", so the
         // lookup stops even though the 64-bit view holds a full registration.
         r.SetString(View::Bits32, kVer, u"CurrentVersion", u"1.8");
         r.AddKey(View::Bits32, Home(u"1.8"));
         Register(r, View::Bits64, u"1.8", u"C:\\Java64");
       },
       u"1.8", u"", {W(true), H(u"1.8", kRead, true)}, {kRead}},
      {"REG_EXPAND_SZ is not expanded", Machine::Bits32,
       [](FakeRegistry& r) {
         // The expandable type is read like a plain string, and the percent form comes back
         // unchanged.
         r.SetString(View::Bits32, kVer, u"CurrentVersion", u"1.8", reg::kRegExpandSz);
         r.SetString(View::Bits32, Home(u"1.8"), u"JavaHome", u"%ProgramFiles%\\Java", reg::kRegExpandSz);
       },
       u"1.8", u"%ProgramFiles%\\Java", {V(kRead, true), H(u"1.8", kRead, true)}, {kRead}},
      {"raw data: embedded null, missing terminator, odd size", Machine::Bits32,
       [](FakeRegistry& r) {
         auto version = test::Utf16Bytes(u"1.8", false);
         version.push_back('Z');  // odd size: the single last byte is dropped
         r.SetValue(View::Bits32, kVer, u"CurrentVersion", Value{reg::kRegSz, version});
         // The explicit length 12 keeps the embedded null and "junk" in the stored bytes; the
         // expected home shows reading stops at that null.
         r.SetValue(View::Bits32, Home(u"1.8"), u"JavaHome",
                    Value{reg::kRegSz, test::Utf16Bytes(Text(u"C:\\Java\0junk", 12), false)});
       },
       u"1.8", u"C:\\Java", {V(kRead, true), H(u"1.8", kRead, true)}, {kRead}},
      {"non-string values of length 0 read as empty text", Machine::Bits32,
       [](FakeRegistry& r) {
         // A zero-length value of a non-string type reads as empty instead of failing. Both values
         // sit on the version key because the version is empty.
         r.SetValue(View::Bits32, kVer, u"CurrentVersion", Value{4 /* REG_DWORD */, {}});
         r.SetValue(View::Bits32, kVer, u"JavaHome", Value{3 /* REG_BINARY */, {}});
       },
       u"", u"", {V(kRead, true), H(u"", kRead, true)}, {kRead}},
      {"KEY_READ refused but KEY_QUERY_VALUE allowed still opens", Machine::Bits32,
       [](FakeRegistry& r) {
         Register(r, View::Bits32, u"1.8", u"C:\\Java");
         // Refuse ignores WOW64 bits, and the open falls through the ladder to an access left
         // allowed. The log still shows kRead, the access the call asked for.
         r.Refuse(View::Bits32, kVer, reg::kKeyRead).Refuse(View::Bits32, kVer, reg::kKeyReadNoNotify);
         r.Refuse(View::Bits32, Home(u"1.8"), reg::kKeyRead);
       },
       u"1.8", u"C:\\Java", {V(kRead, true), H(u"1.8", kRead, true)}, {kRead}},
  };
  return cases;
}

// A read fails: the lookup leaves with this message, on a 64-bit machine.
struct FailureCase {
  const char* name;
  std::function<void(FakeRegistry&)> setup;
  // The exact text the lookup must report.
  Text message;
  Text javaVer, javaHome;  // as far as the lookup got
  // Failure cases run on a 64-bit machine; a single kRead reader means the lookup stopped inside
  // probe 2.
  std::vector<std::uint32_t> readers;
};

inline const std::vector<FailureCase>& FailureCases() {
  static const std::vector<FailureCase> cases{
      {"REG_DWORD CurrentVersion in probe 2",
       [](FakeRegistry& r) { r.SetValue(View::Bits32, kVer, u"CurrentVersion", Value{4, {1, 0, 0, 0}}); },
       u"Invalid data type for 'CurrentVersion'", u"", u"none", {kRead}},
      {"REG_MULTI_SZ JavaHome in probe 3 after probe 2 read none",
       [](FakeRegistry& r) {
         // Probe 2 finds home "none", which lets probe 3 read the 64-bit view and hit the bad
         // JavaHome type there.
         Register(r, View::Bits32, u"1.8", u"none");
         r.SetString(View::Bits64, kVer, u"CurrentVersion", u"17");
         r.SetValue(View::Bits64, Home(u"17"), u"JavaHome", Value{7, test::Utf16Bytes(u"C:\\J\0", true)});
       },
       u"Invalid data type for 'JavaHome'", u"17", u"none", {kRead, kRead64}},
      {"data read fails after the size was learned",
       [](FakeRegistry& r) {
         r.SetString(View::Bits32, kVer, u"CurrentVersion", u"1.8");
         // The final true sets failRead: the size query succeeds and the data read fails.
         r.SetValue(View::Bits32, Home(u"1.8"), u"JavaHome", Value{reg::kRegSz, test::Utf16Bytes(u"C:\\J"), true});
       },
       u"Failed to get data for 'JavaHome'", u"1.8", u"none", {kRead}},
  };
  return cases;
}

}  // namespace velmor::lookup_cases
