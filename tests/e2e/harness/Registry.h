#pragma once
// Registry fixtures: Java runtime registrations under HKLM in either
// registry view, and the screen resolution that processes started later see.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "support/RegistryFixture.h"

namespace e2e {

inline constexpr wchar_t kJreKey[] = L"Software\\JavaSoft\\Java Runtime Environment";

using View = velmor::test::RegView;

// True when this 32-bit program runs on 64-bit Windows, where the two views
// are separate.
bool Is64BitWindows();

// One value (or, with an empty name and REG_NONE, just a key) below kJreKey;
// subkey "" is the version key itself.
struct RegEntry {
  View view = View::Bits32;
  std::wstring subkey;
  std::wstring name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  bool keyOnly = false;
};

RegEntry StringValue(View view, std::wstring subkey, std::wstring name, const std::wstring& text,
                     DWORD type = REG_SZ);
RegEntry DwordValue(View view, std::wstring subkey, std::wstring name, DWORD value);
RegEntry KeyOnly(View view, std::wstring subkey);

// Owns the Java runtime registrations of one test: starts from none, in both
// views, and removes what it wrote when it goes.
class JavaRegistry {
 public:
  JavaRegistry();
  ~JavaRegistry();
  JavaRegistry(const JavaRegistry&) = delete;
  JavaRegistry& operator=(const JavaRegistry&) = delete;

  void Write(const RegEntry& entry);
  void Write(const std::vector<RegEntry>& entries);
};

// HKCU\Control Panel\Desktop LogPixels for the launchers started while it
// lives; the previous setting comes back afterwards.
class ScreenResolution {
 public:
  explicit ScreenResolution(DWORD dpi);
  ~ScreenResolution();
  ScreenResolution(const ScreenResolution&) = delete;
  ScreenResolution& operator=(const ScreenResolution&) = delete;

 private:
  std::optional<DWORD> previous_;
};

}  // namespace e2e
