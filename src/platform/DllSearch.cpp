#include "platform/DllSearch.h"

#include <windows.h>

namespace velmor {

void RestrictDllSearchToSystem() {
  // Looked up at run time: a static import would keep the launcher from
  // starting on the systems that lack it.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (!kernel32) return;
  const FARPROC proc = GetProcAddress(kernel32, "SetDefaultDllDirectories");
  if (!proc) return;
  reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(proc))(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace velmor
