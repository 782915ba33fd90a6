#include "support/RegistryFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace velmor::test {
namespace {

std::string Narrow(const std::wstring& text) {
  std::string s;
  for (const wchar_t c : text) s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return s;
}

bool Check(LONG status, const char* what, const std::wstring& key) {
  if (status == ERROR_SUCCESS) return true;
  ADD_FAILURE() << what << " HKLM\\" << Narrow(key) << " failed with error " << status;
  return false;
}

REGSAM Bits(RegView view) { return static_cast<REGSAM>(view); }

}  // namespace

bool CreateRegistryKey(RegView view, const std::wstring& key) {
  HKEY handle = nullptr;
  if (!Check(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_WRITE | Bits(view), nullptr, &handle, nullptr),
             "RegCreateKeyExW", key))
    return false;
  RegCloseKey(handle);
  return true;
}

bool SetRegistryValue(RegView view, const std::wstring& key, const std::wstring& name, DWORD type,
                      const void* data, DWORD size) {
  HKEY handle = nullptr;
  if (!Check(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_WRITE | Bits(view), nullptr, &handle, nullptr),
             "RegCreateKeyExW", key))
    return false;
  const bool ok = Check(RegSetValueExW(handle, name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
                        "RegSetValueExW", key + L" " + name);
  RegCloseKey(handle);
  return ok;
}

bool SetRegistryString(RegView view, const std::wstring& key, const std::wstring& name, const std::wstring& text,
                       DWORD type) {
  return SetRegistryValue(view, key, name, type, text.c_str(),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

bool SetRegistryDword(RegView view, const std::wstring& key, const std::wstring& name, DWORD value) {
  return SetRegistryValue(view, key, name, REG_DWORD, &value, sizeof value);
}

bool DeleteRegistryTree(RegView view, const std::wstring& key) {
  HKEY handle = nullptr;
  const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0,
                                    DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE | Bits(view),
                                    &handle);
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (!Check(opened, "RegOpenKeyExW", key)) return false;
  // RegDeleteTreeW on the handle empties the key in the view it was opened
  // in; the key itself then goes with RegDeleteKeyExW in the same view.
  const bool emptied = Check(RegDeleteTreeW(handle, nullptr), "RegDeleteTreeW", key);
  RegCloseKey(handle);
  return emptied && Check(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), Bits(view), 0), "RegDeleteKeyExW", key);
}

ScopedRegistryTree::ScopedRegistryTree(RegView view, std::wstring key) : view_(view), key_(std::move(key)) {
  DeleteRegistryTree(view_, key_);
}

ScopedRegistryTree::~ScopedRegistryTree() { DeleteRegistryTree(view_, key_); }

}  // namespace velmor::test
