// Each thread's record of the exceptions it is handling. The C++ library
// keeps it in a thread-local variable, which MinGW's GCC emulates with a
// general-purpose runtime (about 2 KB with its imports) that registers
// destructors for every thread. The launcher needs one such record on its
// one thread: these definitions take the place of the library's (its object
// stays out of the link, see CMakeLists.txt) and keep a pointer in a Windows
// TLS slot, the first thread's record in static storage and any other
// thread's on the heap.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>

namespace __cxxabiv1 {  // NOLINT(cert-dcl58-cpp): these stand in for the library's own definitions, as said above

// The library's layout, as the C++ ABI defines it for this target.
struct __cxa_eh_globals {
  void* caughtExceptions;
  unsigned int uncaughtExceptions;
};

}  // namespace __cxxabiv1

namespace {

using Globals = __cxxabiv1::__cxa_eh_globals;

std::atomic<DWORD> gSlot{TLS_OUT_OF_INDEXES};
Globals gFirst;
std::atomic<bool> gFirstTaken{false};

DWORD Slot() noexcept {
  DWORD slot = gSlot.load();
  if (slot != TLS_OUT_OF_INDEXES) return slot;
  const DWORD fresh = TlsAlloc();
  if (fresh == TLS_OUT_OF_INDEXES) std::terminate();
  if (gSlot.compare_exchange_strong(slot, fresh)) return fresh;
  TlsFree(fresh);
  return slot;
}

}  // namespace

namespace __cxxabiv1 {  // NOLINT(cert-dcl58-cpp)

// Called inside throw and catch: the caller's last error stays as it was.
extern "C" __cxa_eh_globals* __cxa_get_globals() noexcept {
  const DWORD error = GetLastError();
  const DWORD slot = Slot();
  auto* globals = static_cast<Globals*>(TlsGetValue(slot));
  if (!globals) {
    bool taken = false;
    globals = gFirstTaken.compare_exchange_strong(taken, true) ? &gFirst
                                                               : static_cast<Globals*>(std::calloc(1, sizeof(Globals)));
    if (!globals || !TlsSetValue(slot, globals)) std::terminate();
  }
  SetLastError(error);
  return globals;
}

extern "C" __cxa_eh_globals* __cxa_get_globals_fast() noexcept { return __cxa_get_globals(); }

}  // namespace __cxxabiv1
