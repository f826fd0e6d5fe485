#pragma once
// Pictures read from PNG files or bytes (through Cairo's own PNG reader) and the comparisons
// the export tests make between a direct raster and what an independent reader drew.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/RasterSurface.h"

namespace imagecompare {

struct Image {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<TColor> Pixels;  // row by row, 0x00BBGGRR, composited on white

  TColor At(std::int32_t x, std::int32_t y) const {
    return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)];
  }
  bool Empty() const { return Width == 0 || Height == 0; }
};

inline Image FromCairo(cairo_surface_t* s) {
  Image image;
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return image;
  cairo_surface_flush(s);
  image.Width = cairo_image_surface_get_width(s);
  image.Height = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const cairo_format_t format = cairo_image_surface_get_format(s);
  image.Pixels.reserve(std::size_t(image.Width) * std::size_t(image.Height));
  for (std::int32_t y = 0; y < image.Height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    for (std::int32_t x = 0; x < image.Width; ++x) {
      const std::uint32_t v = row[x];
      const std::uint32_t a = format == CAIRO_FORMAT_ARGB32 ? v >> 24 : 255;
      // Premultiplied: compositing on white adds the missing coverage in white.
      const auto on_white = [a](std::uint32_t c) { return std::uint8_t(c + (255 - a)); };
      image.Pixels.push_back(
          RGB(on_white((v >> 16) & 0xFF), on_white((v >> 8) & 0xFF), on_white(v & 0xFF)));
    }
  }
  return image;
}

inline Image ReadPng(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  Image image = FromCairo(s);
  cairo_surface_destroy(s);
  return image;
}

inline Image DecodePng(std::span<const std::uint8_t> bytes) {
  struct Reader {
    std::span<const std::uint8_t> Bytes;
    std::size_t At = 0;
  } reader{bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (r->Bytes.size() - r->At < length) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(r->Bytes.data() + r->At, length, data);
        r->At += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  Image image = FromCairo(s);
  cairo_surface_destroy(s);
  return image;
}

inline Image FromSurface(const TRasterSurface& surface) {
  Image image;
  image.Width = surface.Width();
  image.Height = surface.Height();
  for (std::int32_t y = 0; y < image.Height; ++y) {
    for (std::int32_t x = 0; x < image.Width; ++x) image.Pixels.push_back(surface.Pixel(x, y));
  }
  return image;
}

// Each 2 x 2 block averaged into one pixel.
inline Image HalfSize(const Image& in) {
  Image out;
  out.Width = in.Width / 2;
  out.Height = in.Height / 2;
  for (std::int32_t y = 0; y < out.Height; ++y) {
    for (std::int32_t x = 0; x < out.Width; ++x) {
      int r = 0, g = 0, b = 0;
      for (const TColor c : {in.At(2 * x, 2 * y), in.At(2 * x + 1, 2 * y), in.At(2 * x, 2 * y + 1),
                             in.At(2 * x + 1, 2 * y + 1)}) {
        r += GetRValue(c);
        g += GetGValue(c);
        b += GetBValue(c);
      }
      out.Pixels.push_back(
          RGB(std::uint8_t((r + 2) / 4), std::uint8_t((g + 2) / 4), std::uint8_t((b + 2) / 4)));
    }
  }
  return out;
}

inline int ChannelDistance(TColor a, TColor b) {
  return std::max({std::abs(int(GetRValue(a)) - int(GetRValue(b))),
                   std::abs(int(GetGValue(a)) - int(GetGValue(b))),
                   std::abs(int(GetBValue(a)) - int(GetBValue(b)))});
}

// The colours that cover at least `minShare` of the picture: anti-aliased edges and text
// leave many rare in-between shades, which this leaves out.
inline std::set<TColor> MainColours(const Image& image, double minShare = 0.001) {
  std::map<TColor, std::size_t> counts;
  for (TColor c : image.Pixels) ++counts[c];
  std::set<TColor> out;
  const double min = minShare * double(image.Pixels.size());
  for (const auto& [c, n] : counts) {
    if (double(n) >= min) out.insert(c);
  }
  return out;
}

// What differs between the colours of a reader's anti-aliased picture and those of the
// raster; empty when nothing does. Each colour covering a thousandth of the raster must cover
// at least a tenth as many pixels in the picture (anti-aliasing turns some of a thin line's
// pixels into in-between shades), and each colour covering a thousandth of the picture must
// be one of the raster's.
inline std::string ColourSetProblems(const Image& read, const Image& raster, int tolerance = 24) {
  std::map<TColor, std::size_t> counts;
  for (TColor c : raster.Pixels) ++counts[c];
  std::string problems;
  const auto hex = [](TColor c) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", unsigned(c));
    return std::string(text);
  };
  for (const TColor c : MainColours(raster)) {
    std::size_t n = 0;
    for (TColor p : read.Pixels) n += ChannelDistance(p, c) <= tolerance ? 1 : 0;
    if (n * 10 < counts[c]) {
      problems += "colour " + hex(c) + " covers " + std::to_string(n) + " pixels instead of " +
                  std::to_string(counts[c]) + "; ";
    }
  }
  for (const TColor c : MainColours(read)) {
    bool known = false;
    for (const auto& [r, n] : counts) known = known || ChannelDistance(r, c) <= tolerance;
    if (!known) problems += "colour " + hex(c) + " is not in the raster; ";
  }
  return problems;
}

// Pixels within `tolerance` (per channel) of the colour.
inline std::vector<bool> Mask(const Image& image, TColor colour, int tolerance) {
  std::vector<bool> m(image.Pixels.size());
  for (std::size_t i = 0; i < m.size(); ++i) {
    m[i] = ChannelDistance(image.Pixels[i], colour) <= tolerance;
  }
  return m;
}

// How many pixels of mask a lie farther than `reach` pixels (in x and y) from every pixel of
// mask b, both of the given width.
inline std::size_t Unmatched(const std::vector<bool>& a, const std::vector<bool>& b,
                             std::int32_t width, std::int32_t reach = 1) {
  const std::int32_t height = std::int32_t(a.size() / std::size_t(width));
  std::size_t n = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      if (!a[std::size_t(y) * width + x]) continue;
      bool found = false;
      for (std::int32_t v = std::max(0, y - reach); v <= std::min(height - 1, y + reach) && !found;
           ++v) {
        for (std::int32_t u = std::max(0, x - reach); u <= std::min(width - 1, x + reach); ++u) {
          if (b[std::size_t(v) * width + u]) {
            found = true;
            break;
          }
        }
      }
      if (!found) ++n;
    }
  }
  return n;
}

// The bounding boxes (Right and Bottom exclusive) of the 4-connected regions of the mask.
inline std::vector<TRect> Regions(const std::vector<bool>& mask, std::int32_t width,
                                  std::size_t minPixels = 1) {
  const std::int32_t height = std::int32_t(mask.size() / std::size_t(width));
  std::vector<bool> seen(mask.size());
  std::vector<TRect> out;
  std::vector<std::size_t> stack;
  for (std::size_t start = 0; start < mask.size(); ++start) {
    if (!mask[start] || seen[start]) continue;
    TRect box{std::int32_t(start % width), std::int32_t(start / width),
              std::int32_t(start % width) + 1, std::int32_t(start / width) + 1};
    std::size_t count = 0;
    stack.assign(1, start);
    seen[start] = true;
    while (!stack.empty()) {
      const std::size_t i = stack.back();
      stack.pop_back();
      ++count;
      const std::int32_t x = std::int32_t(i % width), y = std::int32_t(i / width);
      box.Left = std::min(box.Left, x);
      box.Top = std::min(box.Top, y);
      box.Right = std::max(box.Right, x + 1);
      box.Bottom = std::max(box.Bottom, y + 1);
      const auto visit = [&](std::int32_t u, std::int32_t v) {
        if (u < 0 || v < 0 || u >= width || v >= height) return;
        const std::size_t j = std::size_t(v) * width + u;
        if (mask[j] && !seen[j]) {
          seen[j] = true;
          stack.push_back(j);
        }
      };
      visit(x - 1, y);
      visit(x + 1, y);
      visit(x, y - 1);
      visit(x, y + 1);
    }
    if (count >= minPixels) out.push_back(box);
  }
  return out;
}

inline std::string ToString(const TRect& r) {
  // Formatted in one go: GCC 12 at -O3 takes `"(" + std::string` for an overlapping copy (a
  // -Wrestrict false positive).
  char text[64];
  std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", int(r.Left), int(r.Top), int(r.Right),
                int(r.Bottom));
  return text;
}

inline bool Near(const TRect& a, const TRect& b, std::int32_t tolerance = 1) {
  return std::abs(a.Left - b.Left) <= tolerance && std::abs(a.Top - b.Top) <= tolerance &&
         std::abs(a.Right - b.Right) <= tolerance && std::abs(a.Bottom - b.Bottom) <= tolerance;
}

}  // namespace imagecompare
