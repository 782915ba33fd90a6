#pragma once
// The test programs learn from the runner through environment variables
// (VELMOR_BIN_DIR, VELMOR_WINE_ARCH, VELMOR_WINE_LOG, ...).
#include <windows.h>

#include <string>

namespace velmor::test {

// The variable's value, whatever its length; empty when it is not set.
inline std::wstring EnvironmentVariable(const wchar_t* name) {
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(::GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

}  // namespace velmor::test
