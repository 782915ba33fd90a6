#pragma once
// The launcher's icon picture, drawn from geometry at any size: a rounded
// blue tile carrying a white "V".
#include <cstdint>
#include <vector>

namespace icongen {

struct Rgba {
  std::uint8_t r, g, b, a;
};

// size x size pixels, top row first, straight (not premultiplied) alpha.
std::vector<Rgba> DrawPicture(int size);

}  // namespace icongen
