// MinGW-w64's start-up code applies "pseudo relocations" before anything
// else runs: the fix-ups by which a linker lets code read data that a DLL
// exports without the program declaring it imported. Its relocator walks the
// list, changes page protections and can print errors, and brings about
// 3.5 KB of code and imports with it. The launcher links with
// --disable-auto-import and --disable-runtime-pseudo-reloc (CMakeLists.txt),
// so a reference that would need one fails the link; the list is then always
// empty, and this definition, which takes the place of the runtime's
// relocator, has nothing to do.
extern "C" void _pei386_runtime_relocator() {}
