/*
 * Builds registry entries as raw bytes and writes them below kJreKey in the chosen view.
 * JavaRegistry empties that key tree when it is made and again when it goes: always in the 32-bit
 * view, and in the 64-bit view too when Is64BitWindows says so. ScreenResolution keeps the old
 * LogPixels value, sets the new one, and on destruction puts the old one back or deletes the value
 * when there was none.
 */
#include "harness/Registry.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Failures are nonfatal expectations, so the destructor that calls this still finishes.
void ClearBothViews() {
  using velmor::test::DeleteRegistryTree;
  EXPECT_TRUE(DeleteRegistryTree(View::Bits32, kJreKey));
  if (Is64BitWindows()) {
    EXPECT_TRUE(DeleteRegistryTree(View::Bits64, kJreKey));
  }
}

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

}  // namespace

bool Is64BitWindows() {
  BOOL wow64 = FALSE;
  // A failed IsWow64Process call counts as not 64-bit, so only the 32-bit view is cleared.
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

RegEntry StringValue(View view, std::wstring subkey, std::wstring name, const std::wstring& text, DWORD type) {
  const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  // The bytes include the terminating null: "1.8" gives 4 wide characters, so 8 bytes.
  return {view, std::move(subkey), std::move(name), type,
          std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t)), false};
}

RegEntry DwordValue(View view, std::wstring subkey, std::wstring name, DWORD value) {
  // The DWORD's 4 bytes in memory order, as REG_DWORD expects.
  const auto* bytes = reinterpret_cast<const BYTE*>(&value);
  return {view, std::move(subkey), std::move(name), REG_DWORD, std::vector<BYTE>(bytes, bytes + sizeof value),
          false};
}

// keyOnly makes Write create the key and ignore name, type and data.
RegEntry KeyOnly(View view, std::wstring subkey) { return {view, std::move(subkey), L"", REG_NONE, {}, true}; }

JavaRegistry::JavaRegistry() { ClearBothViews(); }

JavaRegistry::~JavaRegistry() { ClearBothViews(); }

void JavaRegistry::Write(const RegEntry& entry) {
  std::wstring path = kJreKey;
  // An empty subkey writes to kJreKey itself, and "1.8" writes to kJreKey\1.8.
  if (!entry.subkey.empty()) path += L"\\" + entry.subkey;
  if (entry.keyOnly) {
    EXPECT_TRUE(velmor::test::CreateRegistryKey(entry.view, path));
  } else {
    EXPECT_TRUE(velmor::test::SetRegistryValue(entry.view, path, entry.name, entry.type, entry.data.data(),
                                               static_cast<DWORD>(entry.data.size())));
  }
}

void JavaRegistry::Write(const std::vector<RegEntry>& entries) {
  for (const auto& entry : entries) Write(entry);
}

ScreenResolution::ScreenResolution(DWORD dpi) {
  DWORD old = 0, size = sizeof old, type = 0;
  // previous_ stays empty when the value is missing or is not a DWORD, and then the destructor
  // deletes the value.
  if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", RRF_RT_REG_DWORD, &type, &old, &size) ==
      ERROR_SUCCESS)
    previous_ = old;
  EXPECT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", REG_DWORD, &dpi, sizeof dpi),
            ERROR_SUCCESS);
}

ScreenResolution::~ScreenResolution() {
  if (previous_) {
    DWORD old = *previous_;
    RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", REG_DWORD, &old, sizeof old);
  } else {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels");
  }
}

}  // namespace e2e
