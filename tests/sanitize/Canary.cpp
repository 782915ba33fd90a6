// Proves that the sanitized build's programs stop at a report: run with
// "address" it reads past a heap block, with "undefined" it overflows a
// signed integer. Either way it must never print "went on".
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // volatile: the compiler must not see through the faults and drop them.
  volatile int index = 4;
  int sum = 0;
  if (std::strcmp(argv[1], "address") == 0) {
    std::vector<int> block(4, 1);
    sum = block.data()[index];
  } else if (std::strcmp(argv[1], "undefined") == 0) {
    volatile int big = std::numeric_limits<int>::max();
    sum = big + index;
  } else {
    return 2;
  }
  std::printf("went on: %d\n", sum);
  return 0;
}
