/*
 * Creates a memory DC with a 32-bit DIB section selected into it, so GDI drawing through Dc()
 * lands in memory that Read copies out as COLORREF values.
 */
#include "support/Canvas.h"

#include <cstddef>

namespace velmor::test {

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so the first row of Read's pixels is the top row.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  dc_.reset(CreateCompatibleDC(nullptr));
  bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
  if (dc_ && bitmap_) previous_ = SelectObject(dc_.get(), bitmap_.get());
}

// The bitmap leaves the DC before either is deleted.
Canvas::~Canvas() {
  if (previous_) SelectObject(dc_.get(), previous_);
}

void Canvas::Fill(COLORREF colour) const {
  const UniqueBrush brush(CreateSolidBrush(colour));
  const RECT all{0, 0, width_, height_};
  FillRect(dc_.get(), &all, brush.get());
}

Pixels Canvas::Read() const {
  if (!Valid()) return {};
  // Flushes batched GDI calls so that drawing done through Dc() has reached the bits before they
  // are copied.
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits_);
  Pixels pixels(first, first + static_cast<std::size_t>(width_) * height_);
  // A DIB pixel is 0x00RRGGBB.
  for (auto& p : pixels) p = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  return pixels;
}

}  // namespace velmor::test
