#pragma once
// Small helpers for tests that look at the pixels of a raster surface.

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/base/Types.h"
#include "platform/graphics/RasterSurface.h"

namespace pixelprobe {

// The smallest rectangle (Right and Bottom exclusive) holding every pixel within `area` whose
// colour differs from `background`; empty (all zero) when there is none.
inline TRect InkBounds(const TRasterSurface& s, TColor background = clWhite,
                       TRect area = TRect{0, 0, 1 << 30, 1 << 30}) {
  TRect r{};
  bool any = false;
  for (std::int32_t y = std::max(0, area.Top); y < std::min(s.Height(), area.Bottom); ++y) {
    for (std::int32_t x = std::max(0, area.Left); x < std::min(s.Width(), area.Right); ++x) {
      if (s.Pixel(x, y) == background) continue;
      if (!any) {
        r = TRect{x, y, x + 1, y + 1};
        any = true;
      }
      r.Left = std::min(r.Left, x);
      r.Top = std::min(r.Top, y);
      r.Right = std::max(r.Right, x + 1);
      r.Bottom = std::max(r.Bottom, y + 1);
    }
  }
  return r;
}

inline std::int32_t CountColour(const TRasterSurface& s, TColor colour) {
  std::int32_t n = 0;
  for (std::int32_t y = 0; y < s.Height(); ++y) {
    for (std::int32_t x = 0; x < s.Width(); ++x) n += s.Pixel(x, y) == colour ? 1 : 0;
  }
  return n;
}

inline std::int32_t CountNot(const TRasterSurface& s, TColor colour) {
  return s.Width() * s.Height() - CountColour(s, colour);
}

// The surface as text, one character per pixel ('.' white, '#' black, 'o' other), for
// failure messages.
inline std::string Picture(const TRasterSurface& s) {
  std::string out;
  for (std::int32_t y = 0; y < s.Height(); ++y) {
    for (std::int32_t x = 0; x < s.Width(); ++x) {
      const TColor c = s.Pixel(x, y);
      out += c == clWhite ? '.' : c == clBlack ? '#' : 'o';
    }
    out += '\n';
  }
  return out;
}

inline bool SamePixels(const TRasterSurface& a, const TRasterSurface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (std::int32_t y = 0; y < a.Height(); ++y) {
    for (std::int32_t x = 0; x < a.Width(); ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    }
  }
  return true;
}

// FNV-1a over the colours of the pixels of `area` (clipped to the surface), row by row: a
// picture's fingerprint, to pin drawings that must stay the same to the byte.
inline std::uint64_t PixelHash(const TRasterSurface& s,
                               TRect area = TRect{0, 0, 1 << 30, 1 << 30}) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::int32_t y = std::max(0, area.Top); y < std::min(s.Height(), area.Bottom); ++y) {
    for (std::int32_t x = std::max(0, area.Left); x < std::min(s.Width(), area.Right); ++x) {
      const std::uint32_t c = std::uint32_t(s.Pixel(x, y));
      for (int shift = 0; shift < 24; shift += 8) {
        h ^= (c >> shift) & 0xFFu;
        h *= 1099511628211ull;
      }
    }
  }
  return h;
}

}  // namespace pixelprobe
