// libstdc++'s default terminate handler writes the type of the uncaught
// exception, demangled, to stderr and then aborts. A GUI program has no
// stderr, and the demangler costs about 75 KB. This definition takes the
// place of the library's: both its initial handler and set_terminate(nullptr)
// name this function, so the library's handler and the demangler stay out of
// the link. std::terminate aborts at once.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
