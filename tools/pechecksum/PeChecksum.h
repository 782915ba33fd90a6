#pragma once
// The checksum field of a PE image's optional header, as GNU ld fills it
// and as Authenticode tools recompute it: the file summed as 16-bit
// little-endian words with the carry folded back in after each word, the
// field itself counted as zero, plus the file's length.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace pechecksum {

// A file that is not a PE image, or too short to hold the field.
class BadImage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Checksum {
  std::size_t offset;     // of the field in the file
  std::uint32_t stored;   // what the header says
  std::uint32_t computed; // what it should say
};

// Reads the field's place and value from the headers and computes the
// checksum of the whole file; throws BadImage on a malformed header.
Checksum Read(std::span<const std::uint8_t> image);

}  // namespace pechecksum
