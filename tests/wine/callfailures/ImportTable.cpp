/*
 * Swaps one entry in the running executable's import address table for a replacement and returns
 * the address the entry held before, or nullptr if nothing was swapped.
 */
#include "ImportTable.h"

#include <windows.h>

namespace velmor::test::sweep {

// Only the main executable's imports are searched, not those of loaded DLLs; the DLL name is
// matched case-insensitively and the function name case-sensitively.
void* ReplaceImport(const char* dll, const char* name, void* replacement) {
  auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  // The descriptor array ends with an entry whose Name is zero.
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
    // The names come from the lookup table; the slots the calls go through
    // are the address table, filled by the loader.
    const auto* names =
        reinterpret_cast<const IMAGE_THUNK_DATA*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    // Both tables advance together, so the name at index i belongs to slot i; a zero entry ends
    // them.
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // Ordinal imports carry no name to match.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
      DWORD protection = 0;
      // The address table may be read-only after loading, so write access is granted first and the
      // old protection kept.
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection)) return nullptr;
      void* const original = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      // Returns at the first matching entry.
      return original;
    }
  }
  return nullptr;
}

}  // namespace velmor::test::sweep
