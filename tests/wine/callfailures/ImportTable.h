#pragma once
// Replaces entries of this program's own import table: every call the
// program's code makes to that function, the launcher's code linked into it
// included, then reaches the replacement. Calls made inside the system's
// DLLs are not affected.
namespace velmor::test::sweep {

// Returns the function the entry held, or null when the program does not
// import name from dll.
void* ReplaceImport(const char* dll, const char* name, void* replacement);

}  // namespace velmor::test::sweep
