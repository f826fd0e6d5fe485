// A new raster surface is white. The white is written by the first drawing, or left out when
// that drawing fills the whole surface itself; whatever comes first, the pixels and the PNG
// bytes are those of a surface that was white before it. Large surfaces hold their pixels in
// memory of their own, which lives as long as Cairo's surface.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/base/LargeBuffer.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"

namespace {

using TSteps = std::function<void(TRasterSurface&, TCanvas&)>;

struct TCase {
  const char* Label;
  TSteps Steps;
};

std::vector<TCase> Cases() {
  const auto fill = [](TCanvas& c, TColor colour, TRect r) {
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(colour);
    c.FillRect(r);
  };
  const auto scene = [](TCanvas& c) {
    c.Pen().SetColor(clNavy);
    c.Brush().SetColor(clYellow);
    c.Ellipse(2, 3, 30, 20);
    c.Font().SetColor(clRed);
    c.Brush().SetStyle(bsClear);
    c.TextOut(4, 5, "Ag");
  };
  return {
      {"nothing drawn", [](TRasterSurface&, TCanvas&) {}},
      {"a fill of the whole surface",
       [=](TRasterSurface& s, TCanvas& c) {
         fill(c, clRed, TRect{0, 0, s.Width(), s.Height()});
       }},
      {"a fill beyond the surface, then a scene on it",
       [=](TRasterSurface& s, TCanvas& c) {
         fill(c, clTeal, TRect{-4, -4, s.Width() + 9, s.Height() + 9});
         scene(c);
       }},
      {"a fill one pixel short of the bottom",
       [=](TRasterSurface& s, TCanvas& c) {
         fill(c, clRed, TRect{0, 0, s.Width(), s.Height() - 1});
       }},
      {"a fill one pixel short of the left",
       [=](TRasterSurface& s, TCanvas& c) {
         fill(c, clRed, TRect{1, 0, s.Width(), s.Height()});
       }},
      {"a fill turned inside out",
       [=](TRasterSurface& s, TCanvas& c) {
         fill(c, clRed, TRect{s.Width(), s.Height(), 0, 0});
       }},
      {"a fill of the whole surface within a smaller clip",
       [=](TRasterSurface& s, TCanvas& c) {
         s.BeginClip(TRect{2, 1, s.Width() - 3, s.Height() - 2});
         fill(c, clRed, TRect{0, 0, s.Width(), s.Height()});
         s.EndClip();
       }},
      {"a clear fill, then a scene",
       [=](TRasterSurface& s, TCanvas& c) {
         c.Brush().SetStyle(bsClear);
         c.FillRect(TRect{0, 0, s.Width(), s.Height()});
         scene(c);
       }},
      {"a wide outlined rectangle over the surface",
       [](TRasterSurface& s, TCanvas& c) {
         c.Pen().SetWidth(3);
         c.Pen().SetColor(clBlue);
         c.Brush().SetColor(clLime);
         c.Rectangle(-1, 0, s.Width() + 1, s.Height());
       }},
      {"an outline without fill over the surface",
       [](TRasterSurface& s, TCanvas& c) {
         c.Brush().SetStyle(bsClear);
         c.Rectangle(0, 0, s.Width(), s.Height());
       }},
      {"a line first",
       [](TRasterSurface& s, TCanvas& c) {
         c.MoveTo(0, 0);
         c.LineTo(s.Width(), s.Height());
       }},
      {"a polygon first",
       [](TRasterSurface&, TCanvas& c) {
         const TPoint points[] = {{1, 1}, {20, 3}, {9, 15}};
         c.Polygon(points);
       }},
      {"a scene first", [=](TRasterSurface&, TCanvas& c) { scene(c); }},
      {"drawn twice: a fill, a scene, and a fill and a scene again",
       [=](TRasterSurface& s, TCanvas& c) {
         for (const TColor colour : {clRed, clSilver}) {
           fill(c, colour, TRect{0, 0, s.Width(), s.Height()});
           scene(c);
         }
       }},
      {"grown while white, then filled in part",
       [=](TRasterSurface& s, TCanvas& c) {
         s.Resize(s.Width() + 7, s.Height() + 5);
         fill(c, clRed, TRect{0, 0, 10, 10});
       }},
      {"filled, then grown: the new part is white",
       [=](TRasterSurface& s, TCanvas& c) {
         fill(c, clRed, TRect{0, 0, s.Width(), s.Height()});
         s.Resize(s.Width() + 7, s.Height() + 5);
       }},
      {"shrunk to nothing and grown again",
       [=](TRasterSurface& s, TCanvas& c) {
         const std::int32_t w = s.Width(), h = s.Height();
         fill(c, clRed, TRect{0, 0, w, h});
         s.Resize(0, 0);
         s.Resize(w, h);
       }},
  };
}

std::vector<std::uint32_t> Pixels(TRasterSurface& s) {
  cairo_surface_t* image = s.CairoSurface();
  if (image == nullptr) return {};
  cairo_surface_flush(image);
  const int stride = cairo_image_surface_get_stride(image);
  std::vector<std::uint32_t> pixels;
  for (std::int32_t y = 0; y < s.Height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image) +
                                                             std::ptrdiff_t(y) * stride);
    pixels.insert(pixels.end(), row, row + s.Width());
  }
  return pixels;
}

// Each case on a surface left as it was made and on one made white first (its Cairo surface
// asked for, as a window backend does), at a small size and at one of a mapped size with odd
// sides.
void ExpectSameAsWhiteFirst() {
  const struct { std::int32_t Width, Height; } sizes[] = {{37, 23}, {801, 601}};
  for (const auto& size : sizes) {
    for (const TCase& c : Cases()) {
      SCOPED_TRACE(testing::Message() << c.Label << " at " << size.Width << " x " << size.Height);
      TRasterSurface lazy(size.Width, size.Height), white(size.Width, size.Height);
      (void)white.CairoSurface();
      {
        TCanvas canvas(&lazy);
        c.Steps(lazy, canvas);
      }
      {
        TCanvas canvas(&white);
        c.Steps(white, canvas);
      }
      // Read through Pixel first: a surface not yet written reads as white.
      for (const auto& [x, y] : {std::pair{0, 0}, std::pair{lazy.Width() - 1, lazy.Height() - 1},
                                 std::pair{lazy.Width() / 2, 1}}) {
        EXPECT_EQ(lazy.Pixel(x, y), white.Pixel(x, y)) << x << ", " << y;
      }
      EXPECT_TRUE(lazy.EncodePng() == white.EncodePng());
      EXPECT_TRUE(Pixels(lazy) == Pixels(white));
    }
  }
}

}  // namespace

TEST(RasterFirstPaint, AnyFirstDrawingGivesThePixelsOfAWhiteSurface) {
  ExpectSameAsWhiteFirst();
}

// Huge pages are an advice only: refused, the surfaces draw the same.
TEST(RasterFirstPaint, RefusedHugePageAdviceDrawsTheSame) {
  const plume::detail::TAdvise advise = plume::detail::AdviseHugePages;
  plume::detail::AdviseHugePages = [](void*, std::size_t, int) {
    errno = EINVAL;
    return -1;
  };
  ExpectSameAsWhiteFirst();
  plume::detail::AdviseHugePages = advise;
}

// A window backend may keep Cairo's surface after the raster surface is gone: the pixels go
// with the last reference.
TEST(RasterFirstPaint, PixelsLiveAsLongAsCairosSurface) {
  for (const std::int32_t side : {20, 900}) {
    SCOPED_TRACE(side);
    cairo_surface_t* kept = nullptr;
    {
      TRasterSurface surface(side, side);
      TCanvas canvas(&surface);
      canvas.Brush().SetColor(clRed);
      canvas.FillRect(TRect{0, 0, side, side});
      kept = cairo_surface_reference(surface.CairoSurface());
    }
    cairo_surface_flush(kept);
    const unsigned char* data = cairo_image_surface_get_data(kept);
    ASSERT_NE(data, nullptr);
    const std::size_t last =
        std::size_t(cairo_image_surface_get_stride(kept)) * (side - 1) + std::size_t(side - 1) * 4;
    std::uint32_t pixel;
    std::memcpy(&pixel, data + last, sizeof pixel);
    EXPECT_EQ(pixel, 0xFFFF0000u);
    cairo_surface_destroy(kept);
  }
}
