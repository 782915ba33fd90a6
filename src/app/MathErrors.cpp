// The C runtime's start-up code hands _matherr to the maths library, which
// calls it when a maths function fails. MinGW-w64's default writes a line to
// the console with fprintf. The launcher does no floating-point maths and has
// no console, so its own answers as that default does (0: the maths library
// then handles the error itself, setting errno) without printing, and the
// printer and its imports stay out of the program.
#include <cmath>  // struct _exception

extern "C" int __cdecl _matherr(struct _exception*) { return 0; }
