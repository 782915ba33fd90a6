#pragma once
// The registry reader: one instance per lookup probe, opening keys read-only
// in the registry view that its creation mask chooses.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "core/Registry.h"
#include "platform/UniqueHandle.h"

namespace velmor {

class TRegistry : public reg::RegistryReader {
 public:
  // Only the WOW64 bits of access matter: they pick the view of every open.
  explicit TRegistry(std::uint32_t access);

  void SetRootKey(std::uint32_t rootKey) override;
  void RootKey(HKEY rootKey);
  HKEY RootKey() const { return rootKey_; }

  // Opens for reading with the first access the registry grants: KEY_READ,
  // then KEY_READ without KEY_NOTIFY, then KEY_QUERY_VALUE alone. A leading
  // backslash makes the path absolute; otherwise it is taken from the open
  // key if there is one. On failure the open key stays as it was.
  bool OpenKeyReadOnly(const Text& key) override;
  Text ReadString(const Text& name) override;
  void CloseKey() override;
  bool HasCurrentKey() const { return static_cast<bool>(currentKey_); }

 private:
  std::uint32_t access_;
  HKEY rootKey_ = HKEY_CURRENT_USER;
  UniqueHKey currentKey_;
};

class TRegistryFactory : public reg::RegistryReaderFactory {
 public:
  std::unique_ptr<reg::RegistryReader> Create(std::uint32_t access) override {
    return std::make_unique<TRegistry>(access);
  }
};

}  // namespace velmor
