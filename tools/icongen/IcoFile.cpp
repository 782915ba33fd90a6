/*
 * Encodes pictures as icon DIBs and packs them into an .ico file. EncodeDib writes a 40-byte
 * header, then a palette for 8-bit images, then the colour rows bottom-up, then the 1-bit mask
 * rows, each row padded to four bytes. 8-bit colours come from one fixed palette with ordered
 * dithering. EncodeIco writes one directory entry per finished DIB, followed by the DIBs in the
 * same order.
 */
#include "IcoFile.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace icongen {
namespace {

// Writes little-endian and keeps only the low 16 bits of v.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A fixed palette: the 6x6x6 colour cube and a 40-step grey ramp, so that the
// 8-bit images need no per-picture palette.
struct Palette {
  std::array<Rgba, 256> colours{};
  Palette() {
    int i = 0;
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          colours[i++] = {static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                          static_cast<std::uint8_t>(b * 51), 0};
    // The cube fills entries 0 to 215, leaving 40 greys. (k + 1) * 255 / 41 runs from 6 for k = 0
    // to 248 for k = 39, so the ramp skips black and white, which the cube already holds.
    for (int k = 0; i < 256; ++i, ++k) {
      const auto v = static_cast<std::uint8_t>((k + 1) * 255 / 41);
      colours[i] = {v, v, v, 0};
    }
  }

  // Searches every entry for the smallest weighted squared distance, with green weighted most and
  // blue least; ties keep the lower index.
  std::uint8_t Nearest(int r, int g, int b) const {
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
      const int dr = colours[i].r - r, dg = colours[i].g - g, db = colours[i].b - b;
      const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (distance < bestDistance) best = i, bestDistance = distance;
    }
    return static_cast<std::uint8_t>(best);
  }
};

// Ordered dithering hides the banding a 6-level cube gives a gradient.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Rows are padded to a multiple of four bytes. For example, 24 pixels at 8 bits is 192 bits, or 24
// bytes, and their 24 mask bits take 4 bytes.
int RowBytes(int bits) { return (bits + 31) / 32 * 4; }

}  // namespace

std::vector<std::uint8_t> EncodeDib(const std::vector<Rgba>& pixels, int size, int bitCount) {
  if (bitCount != 8 && bitCount != 32) throw std::invalid_argument("bit count must be 8 or 32");
  static const Palette palette;
  const int colourRow = RowBytes(size * bitCount);
  const int maskRow = RowBytes(size);
  const auto imageBytes = static_cast<std::uint32_t>((colourRow + maskRow) * size);

  std::vector<std::uint8_t> out;
  Put32(out, 40);  // BITMAPINFOHEADER
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(size * 2));  // the colour bitmap and the mask stacked
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(bitCount));
  Put32(out, 0);  // BI_RGB
  Put32(out, imageBytes);
  Put32(out, 0), Put32(out, 0);
  Put32(out, bitCount == 8 ? 256 : 0);
  Put32(out, 0);
  if (bitCount == 8) {
    for (const auto& c : palette.colours) out.insert(out.end(), {c.b, c.g, c.r, 0});
  }

  // Alpha below 128 counts as transparent and sets the pixel's mask bit, at both bit depths.
  auto opaque = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * size + x].a >= 128; };
  for (int y = size - 1; y >= 0; --y) {  // bottom-up rows
    const std::size_t rowStart = out.size();
    for (int x = 0; x < size; ++x) {
      const Rgba& p = pixels[static_cast<std::size_t>(y) * size + x];
      if (bitCount == 32) {
        out.insert(out.end(), {p.b, p.g, p.r, p.a});
      } else if (!opaque(x, y)) {
        out.push_back(0);  // black under a set mask bit leaves the screen unchanged
      } else {
        // The Bayer entry shifts each channel by (kBayer - 8) * 51 / 16, about half a cube step
        // either way: from -25 at entry 0 to 22 at entry 15.
        const int d = (kBayer[y & 3][x & 3] - 8) * 51 / 16;
        auto c = [d](int v) { return std::clamp(v + d, 0, 255); };
        out.push_back(palette.Nearest(c(p.r), c(p.g), c(p.b)));
      }
    }
    out.resize(rowStart + colourRow, 0);
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(maskRow, 0);
    for (int x = 0; x < size; ++x)
      if (!opaque(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::vector<std::uint8_t> EncodeIco(const std::vector<IconImage>& images) {
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // icon, not cursor
  Put16(out, static_cast<unsigned>(images.size()));
  // Image data starts after the 6-byte header and one 16-byte entry per image, so nine images put
  // the first DIB at byte 150.
  auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const auto& image : images) {
    const auto side = static_cast<std::uint8_t>(image.size >= 256 ? 0 : image.size);  // 0 means 256
    // Writes width and height, then a colour count of 0 and a reserved 0.
    out.insert(out.end(), {side, side, 0, 0});
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(image.bitCount));
    Put32(out, static_cast<std::uint32_t>(image.dib.size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(image.dib.size());
  }
  for (const auto& image : images) out.insert(out.end(), image.dib.begin(), image.dib.end());
  return out;
}

}  // namespace icongen
