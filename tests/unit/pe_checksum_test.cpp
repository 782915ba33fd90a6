#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pechecksum/PeChecksum.h"

namespace pechecksum {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, static_cast<std::uint16_t>(v));
  Put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// The headers and nothing else, 0x100 bytes: "MZ", the PE header at 0x40,
// its optional header at 0x58 with the checksum field at 0x98. The nonzero
// words add up to 0x5a4d ("MZ") + 0x40 + 0x4550 ("PE") + 0xe0 (size of
// the optional header) + 0x10b (magic) = 0xa1c8.
Bytes Headers(std::uint16_t magic = 0x10b) {
  Bytes b(0x100);
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3c, 0x40);
  b[0x40] = 'P';
  b[0x41] = 'E';
  Put16(b, 0x54, 0xe0);
  Put16(b, 0x58, magic);
  return b;
}

template <typename Change>
Bytes With(Bytes b, Change change) {
  change(b);
  return b;
}

TEST(PeChecksum, SumsWordsFoldsCarriesSkipsTheFieldAndAddsTheLength) {
  const struct {
    const char* name;
    Bytes image;
    std::uint32_t stored, computed;
  } cases[] = {
      {"headers only", Headers(), 0, 0xa1c8 + 0x100},
      {"the field's own value", With(Headers(), [](Bytes& b) { Put32(b, 0x98, 0xdeadbeef); }), 0xdeadbeef,
       0xa1c8 + 0x100},
      {"odd length", With(Headers(), [](Bytes& b) { b.push_back(0x12); }), 0, 0xa1c8 + 0x12 + 0x101},
      // Each 0xffff carries out of 16 bits and the carry comes back in.
      {"carries", With(Headers(), [](Bytes& b) { b.insert(b.end(), 4, 0xff); }), 0, 0xa1c8 + 0x104},
      {"PE32+", Headers(0x20b), 0, 0xa1c8 - 0x10b + 0x20b + 0x100},
  };
  for (const auto& c : cases) {
    const Checksum sum = Read(c.image);
    EXPECT_EQ(sum.offset, 0x98u) << c.name;
    EXPECT_EQ(sum.stored, c.stored) << c.name;
    EXPECT_EQ(sum.computed, c.computed) << c.name;
  }
}

TEST(PeChecksum, RefusesWhatIsNotAPeImageWithAReason) {
  const struct {
    const char* name;
    Bytes image;
    const char* reason;
  } cases[] = {
      {"empty", {}, "before the end of the MS-DOS header"},
      {"short MS-DOS header", With(Headers(), [](Bytes& b) { b.resize(0x3f); }),
       "before the end of the MS-DOS header"},
      {"no MZ", With(Headers(), [](Bytes& b) { b[0] = 'Z'; }), "no MZ signature"},
      {"PE header past the end", With(Headers(), [](Bytes& b) { Put32(b, 0x3c, 0xfffffff0); }),
       "before the optional header's magic"},
      {"no PE signature", With(Headers(), [](Bytes& b) { Put32(b, 0x3c, 0x44); }), "no PE signature at byte 68"},
      {"ROM image", With(Headers(), [](Bytes& b) { Put16(b, 0x58, 0x107); }), "neither PE32 nor PE32+"},
      {"no optional header", With(Headers(), [](Bytes& b) { Put16(b, 0x54, 0); }), "too small to hold a checksum"},
      {"ends in the field", With(Headers(), [](Bytes& b) { b.resize(0x9b); }), "before the checksum field"},
  };
  for (const auto& c : cases) {
    try {
      Read(c.image);
      ADD_FAILURE() << c.name << ": read as a PE image";
    } catch (const BadImage& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace pechecksum
