#include <windows.h>

#include "main/Main.h"

namespace velmor {

bool IsWow64() {
  // Looked up at run time: systems before WOW64 existed lack the export, and
  // a static import would keep the launcher from starting there at all.
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (!kernel32) return false;
  const FARPROC proc = GetProcAddress(kernel32, "IsWow64Process");
  if (!proc) return false;
  const auto isWow64Process = reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(proc));
  BOOL flag = FALSE;
  return isWow64Process(GetCurrentProcess(), &flag) != FALSE && flag != FALSE;
}

}  // namespace velmor
