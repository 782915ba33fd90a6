// The whole runtime lookup over a registry whose keys and values come from
// the input, once as on 32-bit Windows (IsWow64 false) and once as on 64-bit
// Windows (IsWow64 true). For every input: the lookup ends found, not found,
// or with a registry error carrying one of the registry messages; a found
// home is exactly the JavaHome text read last, and a text some JavaHome value
// in the registry holds; Start is enabled exactly when found; every reader
// is released.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "core/Exceptions.h"
#include "core/JavaLookup.h"
#include "core/RegistryValue.h"
#include "support/TestText.h"
#include "unit/FakeRegistry.h"

using namespace velmor;
using fake::FakeRegistry;
using fake::Machine;
using fake::View;

namespace {

const Text kVersionKey = u"Software\\JavaSoft\\Java Runtime Environment";
const Text kWow6432VersionKey = u"Software\\WOW6432node\\JavaSoft\\Java Runtime Environment";
const Text kExe = u"C:\\Program Files\\Velmor\\VelmorLauncher.exe";
const Text kExeDir = u"C:\\Program Files\\Velmor\\";
// One change to the registry, as the input asks for it.
struct Change {
  enum Kind { kAddKey, kSetValue, kRefuse } kind;
  View view;
  Text key;
  Text name;
  fake::Value value;
  std::uint32_t access = 0;
};

// Input: one change per line, VIEW KIND KEY|NAME|DATA:
//   VIEW  6 for the 64-bit view, anything else the 32-bit view
//   KIND  k adds the key; r refuses the key the access of the ladder that
//         NAME numbers (0, 1, 2); s, x, f set a REG_SZ, a REG_EXPAND_SZ, a
//         REG_SZ whose read fails; any other character c a value of type
//         c - '0' (so '4' is REG_DWORD)
//   KEY   @ stands for the version key, % for its WOW6432node twin
//   DATA  UTF-8, stored as UTF-16 with a null; after a leading ! the raw bytes
Text Key(std::string_view text) {
  Text key;
  if (text.starts_with('@')) {
    key = kVersionKey;
    text.remove_prefix(1);
  } else if (text.starts_with('%')) {
    key = kWow6432VersionKey;
    text.remove_prefix(1);
  }
  key += fuzz::ToText(text);
  // The fake takes no path that begins with a backslash: the registry
  // refuses such a path, and the lookup never asks for one.
  while (!key.empty() && key.front() == u'\\') key.erase(0, 1);
  return key;
}

std::vector<Change> ReadChanges(fuzz::Lines& lines) {
  std::vector<Change> changes;
  while (!lines.AtEnd() && changes.size() < 16) {
    std::string_view line = lines.Next();
    if (line.size() < 2) continue;
    Change c{};
    c.view = line[0] == '6' ? View::Bits64 : View::Bits32;
    const char kind = line[1];
    line.remove_prefix(2);
    c.key = Key(fuzz::Cut(line, '|'));
    const std::string_view name = fuzz::Cut(line, '|');
    if (kind == 'k') {
      c.kind = Change::kAddKey;
    } else if (kind == 'r') {
      c.kind = Change::kRefuse;
      const auto step = fuzz::Number(name).value_or(0);
      c.access = reg::kReadOnlyAccessLadder[static_cast<std::size_t>((step % 3 + 3) % 3)];
    } else {
      c.kind = Change::kSetValue;
      c.name = fuzz::ToText(name);
      c.value.type = kind == 's' || kind == 'f' ? reg::kRegSz
                     : kind == 'x'              ? reg::kRegExpandSz
                                                : static_cast<std::uint32_t>(kind - '0');
      c.value.failRead = kind == 'f';
      if (line.starts_with('!')) c.value.bytes.assign(line.begin() + 1, line.end());
      else c.value.bytes = test::Utf16Bytes(fuzz::ToText(line));
    }
    changes.push_back(std::move(c));
  }
  return changes;
}

// The texts that a JavaHome value in the registry can read as: each one's
// code units up to the first null, and the empty text of an absent value.
std::set<Text> JavaHomeTexts(const std::vector<Change>& changes) {
  std::set<Text> texts = {Text()};
  for (const auto& c : changes) {
    if (c.kind != Change::kSetValue) continue;
    Text text;
    for (std::size_t i = 0; i + 1 < c.value.bytes.size(); i += 2) {
      const auto unit = static_cast<char16_t>(c.value.bytes[i] | c.value.bytes[i + 1] << 8);
      if (unit == 0) break;
      text.push_back(unit);
    }
    texts.insert(text);
  }
  return texts;
}

// The fake registry's readers, each wrapped to log what ReadString gave.
class RecordingRegistry : public reg::RegistryReaderFactory {
 public:
  explicit RecordingRegistry(FakeRegistry& registry) : registry_(registry) {}
  std::vector<std::pair<Text, Text>> reads;  // name, text

  std::unique_ptr<reg::RegistryReader> Create(std::uint32_t access) override {
    return std::make_unique<Reader>(registry_.Create(access), reads);
  }

 private:
  class Reader : public reg::RegistryReader {
   public:
    Reader(std::unique_ptr<reg::RegistryReader> inner, std::vector<std::pair<Text, Text>>& reads)
        : inner_(std::move(inner)), reads_(reads) {}
    void SetRootKey(std::uint32_t rootKey) override { inner_->SetRootKey(rootKey); }
    bool OpenKeyReadOnly(const Text& key) override { return inner_->OpenKeyReadOnly(key); }
    Text ReadString(const Text& name) override {
      Text text = inner_->ReadString(name);
      reads_.emplace_back(name, text);
      return text;
    }
    void CloseKey() override { inner_->CloseKey(); }

   private:
    std::unique_ptr<reg::RegistryReader> inner_;
    std::vector<std::pair<Text, Text>>& reads_;
  };

  FakeRegistry& registry_;
};

struct RecordingView : LookupView {
  std::vector<bool> startEnabled;
  std::optional<Text> caption;
  void SetStartEnabled(bool enabled) override { startEnabled.push_back(enabled); }
  void SetJavaHomeCaption(const Text& text) override { caption = text; }
};

std::optional<Text> LastRead(const std::vector<std::pair<Text, Text>>& reads, const Text& name) {
  std::optional<Text> last;
  for (const auto& [n, text] : reads) {
    if (n == name) last = text;
  }
  return last;
}

void LookUp(const std::vector<Change>& changes, bool wow64) {
  FakeRegistry registry(wow64 ? Machine::Bits64 : Machine::Bits32);
  for (const auto& c : changes) {
    switch (c.kind) {
      case Change::kAddKey: registry.AddKey(c.view, c.key); break;
      case Change::kSetValue: registry.SetValue(c.view, c.key, c.name, c.value); break;
      case Change::kRefuse: registry.Refuse(c.view, c.key, c.access); break;
    }
  }
  RecordingRegistry recording(registry);
  LauncherState state;
  RecordingView view;
  int questions = 0;
  const auto isWow64 = [&] {
    ++questions;
    return wow64;
  };
  const LookupEnvironment env{recording, isWow64, [] { return kExe; }};

  std::optional<Text> failure;
  try {
    RunJavaLookup(state, view, env);
  } catch (const ERegistryException& e) {
    failure = e.Message();
  }

  fuzz::Check(registry.live == 0, "a registry reader was not released");
  fuzz::Check(!registry.created.empty() && registry.created.size() <= (wow64 ? 2u : 1u) &&
                  registry.created[0] == reg::kKeyRead,
              "the probes did not create the expected readers");
  if (registry.created.size() == 2) {
    fuzz::Check(registry.created[1] == (reg::kKeyRead | reg::kKeyWow64_64Key), "probe 3 reads another view");
  }
  const auto lastVersion = LastRead(recording.reads, u"CurrentVersion");
  const auto lastHome = LastRead(recording.reads, u"JavaHome");

  if (failure) {
    bool known = false;
    for (const auto* pattern : {reg::kFailedToGetData, reg::kInvalidDataType}) {
      for (const auto* name : {u"CurrentVersion", u"JavaHome"}) known = known || *failure == FormatText(pattern, name);
    }
    fuzz::Check(known, "a registry error with another message: " + test::Narrow(*failure));
    fuzz::Check(view.startEnabled == std::vector<bool>{false}, "Start changed after a registry error");
    fuzz::Check(!view.caption, "a caption was shown after a registry error");
    fuzz::Check(state.JavaHome == kNotFoundMarker && state.HomeDir.empty(), "a registry error left a home");
    return;
  }

  fuzz::Check(questions == 2, "IsWow64 was not asked exactly twice");
  const bool found = state.JavaHome != kNotFoundMarker;
  fuzz::Check(view.startEnabled == std::vector<bool>{false, found}, "Start is not enabled exactly when found");
  fuzz::Check(state.JavaVER == lastVersion.value_or(Text()), "JavaVER is not the version read last");
  if (found) {
    fuzz::Check(lastHome && state.JavaHome == *lastHome, "the home found is not the JavaHome read");
    fuzz::Check(JavaHomeTexts(changes).contains(state.JavaHome), "the home found is in no value of the registry");
    fuzz::Check(view.caption == state.JavaHome, "the caption is not the home found");
    fuzz::Check(state.HomeDir == kExeDir, "the launcher folder is not taken from its path");
  } else {
    fuzz::Check(view.caption == kNotFoundText, "not found, but the caption is not the not-found text");
    fuzz::Check(state.HomeDir.empty(), "not found, but a launcher folder was set");
    fuzz::Check(registry.created.size() == (wow64 ? 2u : 1u), "not found before every probe ran");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  fuzz::Lines lines(bytes, size);
  const std::vector<Change> changes = ReadChanges(lines);
  LookUp(changes, false);
  LookUp(changes, true);
  return 0;
}
