#pragma once
// A registry for the lookup's unit tests: HKEY_LOCAL_MACHINE of a 32-bit or a
// 64-bit machine as a 32-bit process sees it, with refused accesses, values
// of any type and raw bytes, and a log of every open and every reader.
//
// Model, as measured on Wine:
// - 32-bit machine: one view; the WOW64 bits of an access change nothing and
//   "Software\WOW6432node\..." is an ordinary (normally absent) path.
// - 64-bit machine: KEY_WOW64_64KEY selects the 64-bit view, anything else
//   the 32-bit view; "Software\WOW6432node\..." reaches the 32-bit view's
//   "Software\..." through either view.
// - Paths are case-insensitive; empty components (a trailing or a doubled
//   backslash) are ignored, so "A\B\" opens "A\B"; a path that begins with a
//   backslash fails, as RegOpenKeyExW answers ERROR_BAD_PATHNAME.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/Registry.h"
#include "core/RegistryValue.h"
#include "core/Text.h"
#include "support/TestText.h"

namespace velmor::fake {

enum class Machine { Bits32, Bits64 };
enum class View { Bits32, Bits64 };

using Bytes = std::vector<std::uint8_t>;

struct Value {
  std::uint32_t type = reg::kRegSz;
  Bytes bytes;
  bool failRead = false;  // the size query works, the data read fails
};

// One RegOpenKeyExW-like try (tries) or one OpenKeyReadOnly call (opens);
// access is the one asked for (the first of the ladder for a call).
struct OpenCall {
  Text path;
  std::uint32_t access = 0;
  bool opened = false;
  bool operator==(const OpenCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const OpenCall& c) {
  os << '{' << test::Narrow(c.path) << ", 0x" << std::hex << c.access << std::dec << ", "
     << (c.opened ? "opened" : "failed") << '}';
  return os;
}

class FakeRegistry : public reg::RegistryReaderFactory {
 public:
  explicit FakeRegistry(Machine machine) : machine_(machine) {}

  // Creates the key and its parents.
  FakeRegistry& AddKey(View view, const Text& path) {
    auto& keys = keys_[StoreView(view)];
    std::string full;
    const auto parts = Split(path).value();
    for (const auto& part : parts) {
      full += (full.empty() ? "" : "\\") + part;
      keys[full];
    }
    return *this;
  }

  FakeRegistry& SetValue(View view, const Text& key, const Text& name, Value value) {
    AddKey(view, key);
    keys_[StoreView(view)][Join(Split(key).value())].values[Lower(name)] = std::move(value);
    return *this;
  }

  FakeRegistry& SetString(View view, const Text& key, const Text& name, const Text& text,
                          std::uint32_t type = reg::kRegSz) {
    return SetValue(view, key, name, Value{type, test::Utf16Bytes(text)});
  }

  // Opens of the key with this access (WOW64 bits aside) are refused.
  FakeRegistry& Refuse(View view, const Text& key, std::uint32_t access) {
    AddKey(view, key);
    keys_[StoreView(view)][Join(Split(key).value())].refused.insert(access & ~reg::kKeyWow64Bits);
    return *this;
  }

  std::unique_ptr<reg::RegistryReader> Create(std::uint32_t access) override;

  std::vector<std::uint32_t> created;  // the access mask of every reader, in order
  int live = 0;                        // readers not yet freed
  std::vector<OpenCall> opens;
  std::vector<OpenCall> tries;

 private:
  friend class FakeReader;
  struct Key {
    std::map<std::string, Value> values;
    std::set<std::uint32_t> refused;
  };
  struct Location {
    View view;
    std::string path;
  };

  static std::string Lower(const Text& text) {
    std::string s;
    for (const char16_t c : text) s.push_back(c < 0x80 ? static_cast<char>(std::tolower(c)) : '?');
    return s;
  }
  static std::optional<std::vector<std::string>> Split(const Text& path) {
    if (!path.empty() && path.front() == u'\\') return std::nullopt;
    std::vector<std::string> parts;
    std::string part;
    for (const char c : Lower(path) + "\\") {
      if (c != '\\') {
        part.push_back(c);
      } else if (!part.empty()) {
        parts.push_back(part);
        part.clear();
      }
    }
    return parts;
  }
  static std::string Join(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : "\\") + p;
    return s;
  }
  View StoreView(View view) const { return machine_ == Machine::Bits32 ? View::Bits32 : view; }

  std::optional<Location> Resolve(const Text& path, std::uint32_t access) const {
    auto parts = Split(path);
    if (!parts) return std::nullopt;
    View view = StoreView((access & reg::kKeyWow64_64Key) ? View::Bits64 : View::Bits32);
    if (machine_ == Machine::Bits64 && parts->size() >= 2 && (*parts)[0] == "software" &&
        (*parts)[1] == "wow6432node") {
      parts->erase(parts->begin() + 1);
      view = View::Bits32;
    }
    return Location{view, Join(*parts)};
  }

  Key* Find(const Location& at) {
    auto& keys = keys_[at.view];
    const auto it = keys.find(at.path);
    return it == keys.end() ? nullptr : &it->second;
  }

  bool TryOpen(const Text& path, std::uint32_t access, Location& opened) {
    const auto at = Resolve(path, access);
    Key* key = at ? Find(*at) : nullptr;
    const bool ok = key && !key->refused.contains(access & ~reg::kKeyWow64Bits);
    tries.push_back({path, access, ok});
    if (ok) opened = *at;
    return ok;
  }

  Machine machine_;
  std::map<View, std::map<std::string, Key>> keys_;
};

class FakeReader : public reg::RegistryReader, private reg::ValueSource {
 public:
  FakeReader(FakeRegistry& registry, std::uint32_t access) : registry_(registry), access_(access) {
    registry_.created.push_back(access);
    ++registry_.live;
  }
  ~FakeReader() override { --registry_.live; }

  void SetRootKey(std::uint32_t rootKey) override {
    CloseKey();
    root_ = rootKey;
  }

  bool OpenKeyReadOnly(const Text& key) override {
    Text path = key;
    if (!path.empty() && path.front() == u'\\') {
      path.erase(0, 1);
    } else if (open_) {
      path = Text(open_->path.begin(), open_->path.end()) + u"\\" + path;
    }
    const std::uint32_t wow64 = access_ & reg::kKeyWow64Bits;
    FakeRegistry::Location opened;
    bool ok = false;
    // Only HKEY_LOCAL_MACHINE holds keys in this model.
    for (const auto access : reg::kReadOnlyAccessLadder) {
      if (root_ != reg::kHkeyLocalMachine) break;
      if ((ok = registry_.TryOpen(path, access | wow64, opened))) break;
    }
    registry_.opens.push_back({path, reg::kKeyRead | wow64, ok});
    if (ok) open_ = opened;
    return ok;
  }

  Text ReadString(const Text& name) override { return reg::ReadStringValue(*this, name); }

  void CloseKey() override { open_.reset(); }

 private:
  const Value* FindValue(const Text& name) {
    if (!open_) return nullptr;
    auto* key = registry_.Find(*open_);
    if (!key) return nullptr;
    const auto it = key->values.find(FakeRegistry::Lower(name));
    return it == key->values.end() ? nullptr : &it->second;
  }

  std::optional<Info> QueryInfo(const Text& name) override {
    const Value* value = FindValue(name);
    if (!value) return std::nullopt;
    return Info{value->type, static_cast<std::uint32_t>(value->bytes.size())};
  }

  std::optional<Data> QueryData(const Text& name, std::span<std::uint8_t> buffer) override {
    const Value* value = FindValue(name);
    if (!value || value->failRead || value->bytes.size() > buffer.size()) return std::nullopt;
    std::copy(value->bytes.begin(), value->bytes.end(), buffer.begin());
    return Data{value->type, static_cast<std::uint32_t>(value->bytes.size())};
  }

  FakeRegistry& registry_;
  std::uint32_t access_;
  std::uint32_t root_ = 0;
  std::optional<FakeRegistry::Location> open_;
};

inline std::unique_ptr<reg::RegistryReader> FakeRegistry::Create(std::uint32_t access) {
  return std::make_unique<FakeReader>(*this, access);
}

}  // namespace velmor::fake
