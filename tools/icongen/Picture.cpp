#include "Picture.h"

#include <algorithm>
#include <cmath>

namespace icongen {
namespace {

struct Vec {
  double x, y;
};

// Signed distances in pixels: negative inside the shape.
double RoundedSquare(Vec p, double size, double inset, double radius) {
  const double half = size / 2 - inset;
  const double qx = std::fabs(p.x - size / 2) - (half - radius);
  const double qy = std::fabs(p.y - size / 2) - (half - radius);
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double Capsule(Vec p, Vec a, Vec b, double radius) {
  const double bax = b.x - a.x, bay = b.y - a.y;
  const double t = std::clamp(((p.x - a.x) * bax + (p.y - a.y) * bay) / (bax * bax + bay * bay), 0.0, 1.0);
  return std::hypot(p.x - a.x - bax * t, p.y - a.y - bay * t) - radius;
}

// Coverage of a pixel by a shape from its signed distance at the centre:
// a one-pixel linear ramp, which is enough anti-aliasing at icon sizes.
double Coverage(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

double Mix(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

std::vector<Rgba> DrawPicture(int size) {
  const double s = size;
  const double inset = std::max(0.5, s / 32);
  const double radius = s * 0.22;
  const double stroke = std::max(1.0, s * 0.085);
  const Vec left{s * 0.30, s * 0.28}, bottom{s * 0.50, s * 0.73}, right{s * 0.70, s * 0.28};

  std::vector<Rgba> pixels(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Vec p{x + 0.5, y + 0.5};
      const double tile = Coverage(RoundedSquare(p, s, inset, radius));
      const double v = Coverage(std::min(Capsule(p, left, bottom, stroke), Capsule(p, bottom, right, stroke)));
      // A vertical gradient from a light to a deep blue, and a faint darker
      // rim so the tile reads on white backgrounds too.
      const double t = p.y / s;
      const double rim = Coverage(RoundedSquare(p, s, inset + std::max(1.0, s / 48), radius - s / 64));
      double r = Mix(64, 22, t), g = Mix(140, 70, t), b = Mix(230, 160, t);
      r = Mix(r * 0.6, r, rim), g = Mix(g * 0.6, g, rim), b = Mix(b * 0.6, b, rim);
      r = Mix(r, 255, v), g = Mix(g, 255, v), b = Mix(b, 255, v);
      pixels[static_cast<std::size_t>(y) * size + x] = {
          static_cast<std::uint8_t>(std::lround(r)), static_cast<std::uint8_t>(std::lround(g)),
          static_cast<std::uint8_t>(std::lround(b)), static_cast<std::uint8_t>(std::lround(tile * 255))};
    }
  }
  return pixels;
}

}  // namespace icongen
