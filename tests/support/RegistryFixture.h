#pragma once
// Registry fixtures for the Windows test programs: keys and values under
// HKEY_LOCAL_MACHINE, written in a chosen registry view (the tests run as an
// administrator under Wine, so HKLM is writable).
//
//   velmor::test::ScopedRegistryTree java(RegView::Bits64, L"Software\\JavaSoft\\Java Runtime Environment");
//   SetRegistryString(RegView::Bits64, java.Key(), L"CurrentVersion", L"17");
//   SetRegistryValue(RegView::Bits32, L"Software\\X", L"Odd", REG_SZ, bytes.data(), 5);
//
// Every call reports a failing Win32 call as a GoogleTest failure (ADD_FAILURE)
// and returns false, so a test goes on to clean up.
#include <windows.h>

#include <string>
#include <vector>

namespace velmor::test {

// The view a 32-bit process writes to. On 32-bit Windows there is only one,
// and both flags are ignored.
enum class RegView : REGSAM {
  Default = 0,
  Bits32 = KEY_WOW64_32KEY,
  Bits64 = KEY_WOW64_64KEY,
};

// Whether the test runs in a 64-bit prefix, where a 32-bit process sees two
// registry views: the runner names the prefix's architecture in
// VELMOR_WINE_ARCH (win32 or win64). Fails the test when it is missing or
// unknown, so that nothing silently takes the 32-bit answer.
bool Is64BitPrefix();

// Creates the key and any missing parents.
bool CreateRegistryKey(RegView view, const std::wstring& key);

// Writes size bytes of data exactly as given (any type, odd sizes, no
// terminator added); creates the key first.
bool SetRegistryValue(RegView view, const std::wstring& key, const std::wstring& name, DWORD type,
                      const void* data, DWORD size);

// A string with its terminating null, as REG_SZ or another type.
bool SetRegistryString(RegView view, const std::wstring& key, const std::wstring& name, const std::wstring& text,
                       DWORD type = REG_SZ);

bool SetRegistryDword(RegView view, const std::wstring& key, const std::wstring& name, DWORD value);

// Replaces the key's access list: everyone, the caller included, may open it
// only with access rights within allowed (0 denies every open). The owner
// can still change the list, so DeleteRegistryTree removes such keys too.
bool RestrictRegistryKey(RegView view, const std::wstring& key, DWORD allowed);

// Deletes the key with all its subkeys and values, restricted ones included;
// an absent key is fine.
bool DeleteRegistryTree(RegView view, const std::wstring& key);

// Deletes the tree when made (leftovers of an earlier run) and when destroyed.
class ScopedRegistryTree {
 public:
  ScopedRegistryTree(RegView view, std::wstring key);
  ~ScopedRegistryTree();
  ScopedRegistryTree(const ScopedRegistryTree&) = delete;
  ScopedRegistryTree& operator=(const ScopedRegistryTree&) = delete;

  const std::wstring& Key() const { return key_; }
  RegView View() const { return view_; }

 private:
  RegView view_;
  std::wstring key_;
};

}  // namespace velmor::test
