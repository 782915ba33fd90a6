#pragma once
// Icon images as uncompressed DIBs (BITMAPINFOHEADER, colour bitmap followed
// by the 1-bit AND mask) and the .ico container that holds them.
#include <cstdint>
#include <vector>

#include "Picture.h"

namespace icongen {

// bitCount is 8 (fixed 256-colour palette) or 32 (with alpha).
std::vector<std::uint8_t> EncodeDib(const std::vector<Rgba>& pixels, int size, int bitCount);

struct IconImage {
  int size;
  int bitCount;
  std::vector<std::uint8_t> dib;
};

std::vector<std::uint8_t> EncodeIco(const std::vector<IconImage>& images);

}  // namespace icongen
