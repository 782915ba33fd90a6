#pragma once
// A 32-bit top-down bitmap that windows, icons and the screen are drawn into
// and read back from, pixel by pixel.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/UniqueHandle.h"

namespace velmor::test {

// COLORREF values (0x00BBGGRR), so that they compare with GetSysColor's and
// RGB(); rows top-down.
using Pixels = std::vector<std::uint32_t>;

class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool Valid() const { return dc_ && bitmap_ && bits_; }
  HDC Dc() const { return dc_.get(); }
  int Width() const { return width_; }

  void Fill(COLORREF colour) const;
  Pixels Read() const;

 private:
  struct DcTraits {
    using Handle = HDC;
    static Handle Empty() { return nullptr; }
    static void Release(Handle dc) { DeleteDC(dc); }
  };

  int width_, height_;
  void* bits_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  UniqueHandle<DcTraits> dc_;
  UniqueHandle<GdiObjectTraits<HBITMAP>> bitmap_;
};

}  // namespace velmor::test
