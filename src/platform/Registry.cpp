#include "platform/Registry.h"

#include <optional>
#include <span>

#include "core/Exceptions.h"
#include "core/RegistryValue.h"
#include "platform/WideText.h"

namespace velmor {

// The core keeps these numbers without windows.h; they must stay the
// system's. (HKEY_LOCAL_MACHINE is a pointer, which no constant expression
// can read: the registry tests under Wine read it through kHkeyLocalMachine.)
static_assert(reg::kKeyRead == DWORD{KEY_READ});
static_assert(reg::kKeyReadNoNotify == DWORD{KEY_READ & ~KEY_NOTIFY});
static_assert(reg::kKeyQueryValue == DWORD{KEY_QUERY_VALUE});
static_assert(reg::kKeyWow64_64Key == DWORD{KEY_WOW64_64KEY});
static_assert(reg::kKeyWow64_32Key == DWORD{KEY_WOW64_32KEY});
static_assert(reg::kRegSz == DWORD{REG_SZ});
static_assert(reg::kRegExpandSz == DWORD{REG_EXPAND_SZ});

namespace {

// Predefined keys are sign-extended 32-bit values.
HKEY PredefinedKey(std::uint32_t value) {
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(value)));
}

class KeyValues : public reg::ValueSource {
 public:
  explicit KeyValues(HKEY key) : key_(key) {}

  // Only a value that is not there reads as absent. Any other refusal (no
  // memory, no access) says nothing about the value, and the empty text of
  // an absent one would show as a Java home that cannot start: it fails as a
  // failed read does.
  std::optional<Info> QueryInfo(const Text& name) override {
    DWORD type = 0, size = 0;
    if (!key_) return std::nullopt;
    const LSTATUS status = RegQueryValueExW(key_, W(name), nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (status != ERROR_SUCCESS) throw ERegistryException(FormatText(reg::kFailedToGetData, name));
    return Info{type, size};
  }

  std::optional<Data> QueryData(const Text& name, std::span<std::uint8_t> buffer) override {
    DWORD type = 0;
    auto size = static_cast<DWORD>(buffer.size());
    if (RegQueryValueExW(key_, W(name), nullptr, &type, buffer.data(), &size) != ERROR_SUCCESS)
      return std::nullopt;
    return Data{type, size};
  }

 private:
  HKEY key_;
};

}  // namespace

TRegistry::TRegistry(std::uint32_t access) : access_(access) {}

void TRegistry::SetRootKey(std::uint32_t rootKey) { RootKey(PredefinedKey(rootKey)); }

void TRegistry::RootKey(HKEY rootKey) {
  if (rootKey == rootKey_) return;
  rootKey_ = rootKey;
  CloseKey();
}

bool TRegistry::OpenKeyReadOnly(const Text& key) {
  const bool absolute = !key.empty() && key.front() == u'\\';
  const Text path = absolute ? key.substr(1) : key;
  const HKEY parent = (!absolute && currentKey_) ? currentKey_.get() : rootKey_;
  const REGSAM view = access_ & reg::kKeyWow64Bits;
  for (const auto access : reg::kReadOnlyAccessLadder) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(parent, W(path), 0, access | view, &opened) == ERROR_SUCCESS) {
      currentKey_ = UniqueHKey(opened);  // closes the key that was open before
      return true;
    }
  }
  return false;
}

Text TRegistry::ReadString(const Text& name) {
  KeyValues values(currentKey_.get());
  return reg::ReadStringValue(values, name);
}

void TRegistry::CloseKey() { currentKey_.reset(); }

}  // namespace velmor
