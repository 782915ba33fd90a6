// Where thrown exceptions live. The C++ library's own allocator keeps, for
// when memory has run out, a pool for dozens of exceptions of any thread: a
// static initialiser takes it from the heap at start-up, whether anything is
// ever thrown or not, and a mutex guards it. The launcher throws on its one
// thread, rarely, and holds at most a failure and the one raised while it is
// reported: these definitions take the place of the library's (so its object
// stays out of the link, see CMakeLists.txt) and fall back on a few fixed
// slots when the heap has nothing left, so that "Out of memory" can still be
// thrown and shown. Without a slot either, std::terminate, as the library
// does when its pool is exhausted.
//
// The block before each thrown object is the library's exception header; its
// size is the library's, for this target, checked below.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>

namespace {

static_assert(_GLIBCXX_RELEASE == 12 && sizeof(void*) == 4,
              "the exception header sizes below are those of GCC 12's libstdc++ for i686");

// sizeof(__cxa_refcounted_exception) and sizeof(__cxa_dependent_exception)
// in this library (read off its __cxa_allocate_* functions).
constexpr std::size_t kHeaderBytes = 96;
constexpr std::size_t kDependentBytes = 80;

constexpr std::size_t kSlotBytes = 512;
constexpr unsigned kSlots = 4;
alignas(16) unsigned char gSlots[kSlots][kSlotBytes];
std::atomic<unsigned> gSlotsInUse{0};

void* TakeSlot(std::size_t bytes) noexcept {
  if (bytes > kSlotBytes) return nullptr;
  unsigned used = gSlotsInUse.load();
  for (unsigned i = 0; i < kSlots; ++i) {
    const unsigned bit = 1u << i;
    while (!(used & bit)) {
      if (gSlotsInUse.compare_exchange_weak(used, used | bit)) return gSlots[i];
    }
  }
  return nullptr;
}

// Frees a block from either source.
void Release(void* block) noexcept {
  const auto* byte = static_cast<unsigned char*>(block);
  if (byte >= gSlots[0] && byte < gSlots[0] + sizeof gSlots) {
    gSlotsInUse.fetch_and(~(1u << static_cast<unsigned>((byte - gSlots[0]) / kSlotBytes)));
  } else {
    std::free(block);
  }
}

void* Allocate(std::size_t bytes, std::size_t zeroed) noexcept {
  void* block = std::malloc(bytes);
  if (!block) block = TakeSlot(bytes);
  if (!block) std::terminate();
  std::memset(block, 0, zeroed);
  return block;
}

}  // namespace

namespace __cxxabiv1 {  // NOLINT(cert-dcl58-cpp): these stand in for the library's own definitions, as said above

extern "C" void* __cxa_allocate_exception(std::size_t thrown) noexcept {
  return static_cast<unsigned char*>(Allocate(kHeaderBytes + thrown, kHeaderBytes)) + kHeaderBytes;
}

extern "C" void __cxa_free_exception(void* thrown) noexcept { Release(static_cast<unsigned char*>(thrown) - kHeaderBytes); }

extern "C" __cxa_dependent_exception* __cxa_allocate_dependent_exception() noexcept {
  return static_cast<__cxa_dependent_exception*>(Allocate(kDependentBytes, kDependentBytes));
}

extern "C" void __cxa_free_dependent_exception(__cxa_dependent_exception* exception) noexcept { Release(exception); }

}  // namespace __cxxabiv1
