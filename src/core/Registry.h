#pragma once
// The registry as the Java runtime lookup sees it: a reader per probe, created
// with an access mask whose WOW64 bits choose the registry view.
#include <array>
#include <cstdint>
#include <memory>

#include "core/Text.h"

namespace velmor::reg {

// Plain numbers, not the windows.h macros, so the core builds anywhere.
inline constexpr std::uint32_t kHkeyLocalMachine = 0x80000002;
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyReadNoNotify = 0x20009;
inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeyWow64_64Key = 0x0100;
inline constexpr std::uint32_t kKeyWow64_32Key = 0x0200;
inline constexpr std::uint32_t kKeyWow64Bits = kKeyWow64_64Key | kKeyWow64_32Key;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;

// OpenKeyReadOnly tries these in turn, each with the reader's WOW64 bits, and
// keeps the first that the registry grants.
inline constexpr std::array<std::uint32_t, 3> kReadOnlyAccessLadder = {kKeyRead, kKeyReadNoNotify,
                                                                      kKeyQueryValue};

// One registry reader (TRegistry). Destroying it closes an open key.
class RegistryReader {
 public:
  virtual ~RegistryReader() = default;
  virtual void SetRootKey(std::uint32_t rootKey) = 0;
  virtual bool OpenKeyReadOnly(const Text& key) = 0;
  // Throws ERegistryException ("Failed to get data for '%s'",
  // "Invalid data type for '%s'").
  virtual Text ReadString(const Text& name) = 0;
  virtual void CloseKey() = 0;
};

class RegistryReaderFactory {
 public:
  virtual ~RegistryReaderFactory() = default;
  virtual std::unique_ptr<RegistryReader> Create(std::uint32_t access) = 0;
};

}  // namespace velmor::reg
