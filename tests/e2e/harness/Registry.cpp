#include "harness/Registry.h"

#include <gtest/gtest.h>

#include "harness/Handles.h"

namespace e2e {
namespace {

REGSAM ViewFlag(View view) {
  // On 32-bit Windows there is one view and the flags mean nothing.
  if (!Is64BitWindows()) return 0;
  return view == View::Bits64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
}

void DeleteJreTree(View view) {
  HKEY raw = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\JavaSoft", 0, KEY_ALL_ACCESS | ViewFlag(view),
                    &raw) != ERROR_SUCCESS)
    return;
  UniqueKey javaSoft(raw);
  const LSTATUS status = RegDeleteTreeW(javaSoft.get(), L"Java Runtime Environment");
  EXPECT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << "RegDeleteTreeW: " << status;
}

void ClearBothViews() {
  DeleteJreTree(View::Bits32);
  if (Is64BitWindows()) DeleteJreTree(View::Bits64);
}

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

}  // namespace

bool Is64BitWindows() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

RegEntry StringValue(View view, std::wstring subkey, std::wstring name, const std::wstring& text, DWORD type) {
  const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  return {view, std::move(subkey), std::move(name), type,
          std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t)), false};
}

RegEntry DwordValue(View view, std::wstring subkey, std::wstring name, DWORD value) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&value);
  return {view, std::move(subkey), std::move(name), REG_DWORD, std::vector<BYTE>(bytes, bytes + sizeof value),
          false};
}

RegEntry KeyOnly(View view, std::wstring subkey) { return {view, std::move(subkey), L"", REG_NONE, {}, true}; }

JavaRegistry::JavaRegistry() { ClearBothViews(); }

JavaRegistry::~JavaRegistry() { ClearBothViews(); }

void JavaRegistry::Write(const RegEntry& entry) {
  std::wstring path = kJreKey;
  if (!entry.subkey.empty()) path += L"\\" + entry.subkey;
  HKEY raw = nullptr;
  const LSTATUS created = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                          KEY_WRITE | ViewFlag(entry.view), nullptr, &raw, nullptr);
  ASSERT_EQ(created, ERROR_SUCCESS) << "RegCreateKeyExW";
  UniqueKey key(raw);
  if (entry.keyOnly) return;
  const LSTATUS set = RegSetValueExW(key.get(), entry.name.c_str(), 0, entry.type, entry.data.data(),
                                     static_cast<DWORD>(entry.data.size()));
  ASSERT_EQ(set, ERROR_SUCCESS) << "RegSetValueExW";
}

void JavaRegistry::Write(const std::vector<RegEntry>& entries) {
  for (const auto& entry : entries) Write(entry);
}

ScreenResolution::ScreenResolution(DWORD dpi) {
  DWORD old = 0, size = sizeof old, type = 0;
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
