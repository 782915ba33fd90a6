/*
 * Writes, restricts and deletes keys under HKEY_LOCAL_MACHINE in a chosen registry view; each
 * function opens its own handle with the view's flag ORed into the access mask, reports a failing
 * call through Check and returns false. DeleteRegistryTree recurses depth first and, when refused,
 * rewrites the key's access list so that keys made by RestrictRegistryKey can still go;
 * ScopedRegistryTree runs it on construction and on destruction.
 */
#include "support/RegistryFixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "support/Environment.h"
#include "support/TestText.h"

namespace velmor::test {
namespace {

// Returns true only for ERROR_SUCCESS; any other status, including a GetLastError value passed in,
// adds a non-fatal failure naming the call and the key.
bool Check(LONG status, const char* what, const std::wstring& key) {
  if (status == ERROR_SUCCESS) return true;
  ADD_FAILURE() << what << " HKLM\\" << Narrow(key) << " failed with error " << status;
  return false;
}

// The enum's values are the KEY_WOW64 flags themselves, so the cast is ORed straight into an
// access mask, and Default adds no bits.
REGSAM Bits(RegView view) { return static_cast<REGSAM>(view); }

// A protected access list with one entry: everyone gets allowed. The owner
// keeps the right to rewrite the list whatever it says.
bool SetAccessList(RegView view, const std::wstring& key, DWORD allowed) {
  HKEY handle = nullptr;
  if (!Check(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, WRITE_DAC | Bits(view), &handle), "RegOpenKeyExW",
             key))
    return false;
  // Sized for the ACL header plus one allowed entry holding the largest possible SID, enough for
  // the single entry added below.
  std::vector<BYTE> acl(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE);
  BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof everyone;
  SECURITY_DESCRIPTOR sd;
  auto* list = reinterpret_cast<ACL*>(acl.data());
  // With allowed 0 no entry is added, which leaves an empty list that denies every open;
  // SE_DACL_PROTECTED keeps inherited entries out of it.
  const bool built = CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sidSize) &&
                     InitializeAcl(list, static_cast<DWORD>(acl.size()), ACL_REVISION) &&
                     (allowed == 0 || AddAccessAllowedAce(list, ACL_REVISION, allowed, everyone)) &&
                     InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
                     SetSecurityDescriptorDacl(&sd, TRUE, list, FALSE) &&
                     SetSecurityDescriptorControl(&sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
  const bool ok = built ? Check(RegSetKeySecurity(handle, DACL_SECURITY_INFORMATION, &sd), "RegSetKeySecurity", key)
                        : Check(static_cast<LONG>(GetLastError()), "building an access list for", key);
  RegCloseKey(handle);
  return ok;
}

}  // namespace

bool Is64BitPrefix() {
  const std::wstring value = EnvironmentVariable(L"VELMOR_WINE_ARCH");
  if (value != L"win32" && value != L"win64")
    ADD_FAILURE() << "VELMOR_WINE_ARCH is \"" << Narrow(value) << "\"; the runner sets win32 or win64";
  return value == L"win64";
}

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
  // The size counts the terminating null: L"17" gives (2 + 1) * 2 = 6 bytes.
  return SetRegistryValue(view, key, name, type, text.c_str(),
                          static_cast<DWORD>(text.size() + 1) * sizeof(wchar_t));
}

bool SetRegistryDword(RegView view, const std::wstring& key, const std::wstring& name, DWORD value) {
  return SetRegistryValue(view, key, name, REG_DWORD, &value, sizeof value);
}

bool RestrictRegistryKey(RegView view, const std::wstring& key, DWORD allowed) {
  return SetAccessList(view, key, allowed);
}

bool DeleteRegistryTree(RegView view, const std::wstring& key) {
  constexpr REGSAM kAccess = KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;
  HKEY handle = nullptr;
  LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, kAccess | Bits(view), &handle);
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  // A restricted key refuses the enumerate access, so its list is first opened up to
  // KEY_ALL_ACCESS and the open is retried once.
  if (opened == ERROR_ACCESS_DENIED && SetAccessList(view, key, KEY_ALL_ACCESS))
    opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, kAccess | Bits(view), &handle);
  if (!Check(opened, "RegOpenKeyExW", key)) return false;

  // All names are collected and the handle is closed before any subkey is deleted, so deletions
  // cannot shift the enumeration indices.
  std::vector<std::wstring> subkeys;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    auto length = static_cast<DWORD>(std::size(name));
    // Enumeration stops at the first status other than success, normally ERROR_NO_MORE_ITEMS; a
    // name too long for the buffer also ends it.
    if (RegEnumKeyExW(handle, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(name, length);
  }
  RegCloseKey(handle);

  bool ok = true;
  const std::wstring parent = key + L"\\";
  // ok is evaluated second, so one failed child does not skip its siblings, and the key itself is
  // still attempted.
  for (const auto& subkey : subkeys) ok = DeleteRegistryTree(view, parent + subkey) && ok;
  return Check(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), Bits(view), 0), "RegDeleteKeyExW", key) && ok;
}

ScopedRegistryTree::ScopedRegistryTree(RegView view, std::wstring key) : view_(view), key_(std::move(key)) {
  DeleteRegistryTree(view_, key_);
}

ScopedRegistryTree::~ScopedRegistryTree() { DeleteRegistryTree(view_, key_); }

}  // namespace velmor::test
