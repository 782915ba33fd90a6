// The standard containers report their failures through std::__throw_*
// functions. The library defines them all in one object, and linking it
// pulls in std::logic_error and its relatives with two copies of the string
// code behind them, about 90 KB. These definitions take the place of the ones
// the launcher's code refers to, so that object stays out of the link; should
// something still need it, the build stops (see CMakeLists.txt).
//
// A length failure means a size beyond what memory can hold: like an
// allocation failure it is reported as std::bad_alloc, which the exception
// dialog shows as running out of memory. The rest are faults of the program;
// they become the launcher's own failure, so the dialog still shows one.
//
// Defining these names relies on linking libstdc++ statically: only then
// does the linker take the library's object just for names left undefined,
// and these definitions stand in for it; with the library as a DLL, the
// calls made inside it would still throw its own exceptions.
// tests/wine/libraryfailures checks them in the launcher's link.
#include <new>
#include <string>

#include "core/Exceptions.h"

// GCC 12's link-time optimizer can stop with an internal error
// (binds_to_current_def_p) when it clones one of these for a constant
// argument, depending on the program they are linked into. They run only on a
// failure, so nothing is lost by keeping them whole.
#if defined(__GNUC__) && !defined(__clang__)
#define VELMOR_KEEP_WHOLE __attribute__((noipa))
#else
#define VELMOR_KEEP_WHOLE
#endif

namespace std {  // NOLINT(cert-dcl58-cpp): these stand in for the library's own definitions, as said above

VELMOR_KEEP_WHOLE void __throw_bad_alloc() { throw std::bad_alloc(); }

VELMOR_KEEP_WHOLE void __throw_bad_array_new_length() { throw std::bad_alloc(); }

VELMOR_KEEP_WHOLE void __throw_length_error(const char*) { throw std::bad_alloc(); }

VELMOR_KEEP_WHOLE void __throw_logic_error(const char*) { throw velmor::Exception(u"Invalid operation"); }

VELMOR_KEEP_WHOLE void __throw_out_of_range_fmt(const char*, ...) {  // NOLINT(cert-dcl50-cpp): the library declares it variadic
  throw velmor::Exception(u"Index out of range");
}

VELMOR_KEEP_WHOLE void __throw_bad_function_call() { throw velmor::Exception(u"Empty function called"); }

}  // namespace std
