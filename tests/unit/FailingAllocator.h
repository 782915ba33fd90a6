#pragma once
// The global operator new and delete of the allocation-failure tests (all
// forms: plain, array, sized, aligned, nothrow), replaced so that a test can
// make one chosen allocation fail, or every allocation above a size, while a
// call under test runs. Linked only into that test program: the replacement
// would change every other program it were linked into.
#include <cstddef>

namespace velmor::test::alloc {

// Counting starts at 0. From now on the n-th allocation (from 1) fails:
// std::bad_alloc, or a null pointer for the nothrow forms. Only that one.
void FailNth(std::size_t n);
// From now on every allocation of more than bytes fails.
void FailLargerThan(std::size_t bytes);
// Stops failing; Count and Failed keep what the armed stretch saw.
void Disarm();

// Allocations asked for since the last arming.
std::size_t Count();
// Whether an allocation was refused since the last arming.
bool Failed();

// Blocks allocated and not yet freed, in the whole program.
long LiveBlocks();
// Of those, the ones of at least bytes allocated since the last arming.
int LiveBlocksOfAtLeast(std::size_t bytes);

// Within its scope nothing is counted and nothing fails: for what a fake
// does that the real platform does without allocating.
class Paused {
 public:
  Paused();
  ~Paused();
  Paused(const Paused&) = delete;
  Paused& operator=(const Paused&) = delete;

 private:
  bool wasPaused_;
};

// Arms with FailNth(n) for its scope.
class FailingNth {
 public:
  explicit FailingNth(std::size_t n) { FailNth(n); }
  ~FailingNth() { Disarm(); }
  FailingNth(const FailingNth&) = delete;
  FailingNth& operator=(const FailingNth&) = delete;
};

}  // namespace velmor::test::alloc
