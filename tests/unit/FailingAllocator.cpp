/*
 * Replaces every global new and delete so that each allocation goes through Allocate, which asks
 * ShouldFail whether the armed mode refuses it, and each free goes through Release. Together they
 * keep a program-wide live-block count and a table of large blocks. FailNth and FailLargerThan
 * store their target and call Arm, which resets the counter, the failure flag and the table.
 * Disarm only switches the mode off, so the readings survive it. Paused sets a flag that both
 * ShouldFail and Track honour.
 */
#include "FailingAllocator.h"

#include <cstdlib>
#include <new>
#ifdef _WIN32
#include <malloc.h>
#endif

namespace velmor::test::alloc {
namespace {

// Off fails nothing; Nth fails only the gFailAt-th counted request; Larger fails every request
// above gLimit bytes.
enum class Mode { Off, Nth, Larger };

// One thread: the tests run on one, and the counters are armed only around
// the call under test.
Mode gMode = Mode::Off;
bool gPaused = false;
std::size_t gFailAt = 0;
std::size_t gLimit = 0;
std::size_t gCount = 0;
bool gFailed = false;
// Counts every block in the program, armed or not, unlike gTracked, which is filled only while
// armed.
long gLive = 0;

// Blocks of this size or more, allocated while armed, are remembered with
// their size until freed.
constexpr std::size_t kTrackedBytes = 1024;
struct Tracked {
  void* block;
  std::size_t size;
};
// A slot whose block is null is free and is reused by the next large block.
Tracked gTracked[256];

bool ShouldFail(std::size_t size) {
  if (gMode == Mode::Off || gPaused) return false;
  ++gCount;
  // With FailNth(3), requests 1 and 2 pass, request 3 fails, and request 4 passes again because
  // gCount is then 4. The size tested is the one asked for, before a zero size is raised to one.
  const bool fail = gMode == Mode::Nth ? gCount == gFailAt : size > gLimit;
  gFailed = gFailed || fail;
  return fail;
}

void Track(void* block, std::size_t size) {
  if (gMode == Mode::Off || gPaused || size < kTrackedBytes) return;
  for (auto& t : gTracked) {
    if (!t.block) {
      t = {block, size};
      return;
    }
  }
  std::abort();  // more large blocks than any test here holds at once
}

void Untrack(void* block) {
  for (auto& t : gTracked) {
    // Runs on every free, armed or not; a block allocated before arming was never tracked, so
    // nothing matches.
    if (t.block == block) t = {nullptr, 0};
  }
}

void* Allocate(std::size_t size, std::size_t alignment, bool nothrow) {
  void* block = nullptr;
  if (!ShouldFail(size)) {
    // A zero-byte request still gets a distinct non-null block, so it does not go down the failure
    // path below.
    if (size == 0) size = 1;
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
#ifdef _WIN32
      block = _aligned_malloc(size, alignment);
#else
      // aligned_alloc wants a size that is a multiple of the alignment: 40 bytes at alignment 64
      // becomes (40+63)/64*64 = 64.
      block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
#endif
    } else {
      block = std::malloc(size);
    }
  }
  // Null here means either a refused request or a real shortage; callers see both the same way.
  if (!block) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  ++gLive;
  Track(block, size);
  return block;
}

void Release(void* block, std::size_t alignment) noexcept {
  if (!block) return;
  --gLive;
  Untrack(block);
#ifdef _WIN32
  // Blocks from _aligned_malloc must go back through _aligned_free. Elsewhere, blocks from
  // aligned_alloc go to std::free like plain ones.
  if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) return _aligned_free(block);
#endif
  (void)alignment;
  std::free(block);
}

void Arm(Mode mode) {
  gMode = mode;
  gCount = 0;
  gFailed = false;
  // Clearing the table at arming makes LiveBlocksOfAtLeast count only blocks allocated since then.
  for (auto& t : gTracked) t = {nullptr, 0};
}

}  // namespace

void FailNth(std::size_t n) {
  gFailAt = n;
  Arm(Mode::Nth);
}

void FailLargerThan(std::size_t bytes) {
  gLimit = bytes;
  Arm(Mode::Larger);
}

// gCount, gFailed and gTracked are left as the armed stretch saw them.
void Disarm() { gMode = Mode::Off; }
std::size_t Count() { return gCount; }
bool Failed() { return gFailed; }
long LiveBlocks() { return gLive; }

int LiveBlocksOfAtLeast(std::size_t bytes) {
  int n = 0;
  for (const auto& t : gTracked) n += t.block && t.size >= bytes;
  return n;
}

// Restores the earlier pause state on exit, so nested Paused scopes do not end an outer pause
// early.
Paused::Paused() : wasPaused_(gPaused) { gPaused = true; }
Paused::~Paused() { gPaused = wasPaused_; }

}  // namespace velmor::test::alloc

using velmor::test::alloc::Allocate;
using velmor::test::alloc::Release;

namespace {
// Forms without an alignment argument pass the default alignment, which sends Allocate to malloc
// and Release to free.
constexpr std::size_t kPlain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
std::size_t Align(std::align_val_t alignment) { return static_cast<std::size_t>(alignment); }
}  // namespace

void* operator new(std::size_t size) { return Allocate(size, kPlain, false); }
void* operator new[](std::size_t size) { return Allocate(size, kPlain, false); }
// cppcheck-suppress throwInNoexceptFunction ; with nothrow set Allocate returns null, it never throws
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain, true); }
// cppcheck-suppress throwInNoexceptFunction ; with nothrow set Allocate returns null, it never throws
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain, true); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, Align(a), false); }
void* operator new[](std::size_t size, std::align_val_t a) { return Allocate(size, Align(a), false); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  // cppcheck-suppress throwInNoexceptFunction ; with nothrow set Allocate returns null, it never throws
  return Allocate(size, Align(a), true);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  // cppcheck-suppress throwInNoexceptFunction ; with nothrow set Allocate returns null, it never throws
  return Allocate(size, Align(a), true);
}

// The sized forms ignore the size; Release needs only the alignment to choose the free routine.
void operator delete(void* block) noexcept { Release(block, kPlain); }
void operator delete[](void* block) noexcept { Release(block, kPlain); }
void operator delete(void* block, std::size_t) noexcept { Release(block, kPlain); }
void operator delete[](void* block, std::size_t) noexcept { Release(block, kPlain); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block, kPlain); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block, kPlain); }
void operator delete(void* block, std::align_val_t a) noexcept { Release(block, Align(a)); }
void operator delete[](void* block, std::align_val_t a) noexcept { Release(block, Align(a)); }
void operator delete(void* block, std::size_t, std::align_val_t a) noexcept { Release(block, Align(a)); }
void operator delete[](void* block, std::size_t, std::align_val_t a) noexcept { Release(block, Align(a)); }
void operator delete(void* block, std::align_val_t a, const std::nothrow_t&) noexcept { Release(block, Align(a)); }
void operator delete[](void* block, std::align_val_t a, const std::nothrow_t&) noexcept { Release(block, Align(a)); }
