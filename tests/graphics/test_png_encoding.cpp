// The PNG bytes of a raster surface, read back by libpng (through Cairo's PNG reader): the same
// pixels as the surface, opaque or not, at every size.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"

namespace {

struct TReader {
  const std::vector<std::uint8_t>* Bytes;
  std::size_t Offset = 0;
};

// The decoded image; the caller destroys it.
cairo_surface_t* Decode(const std::vector<std::uint8_t>& bytes) {
  TReader reader{&bytes};
  return cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<TReader*>(closure);
        if (r->Offset + length > r->Bytes->size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->Bytes->data() + r->Offset, length);
        r->Offset += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
}

std::vector<std::uint8_t> CairoPng(cairo_surface_t* surface) {
  std::vector<std::uint8_t> bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return bytes;
}

// Each pixel as 0xAARRGGBB, premultiplied as Cairo holds it.
std::vector<std::uint32_t> Pixels(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  std::vector<std::uint32_t> result;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t v;
      std::memcpy(&v, cairo_image_surface_get_data(surface) + y * stride + x * 4, 4);
      result.push_back(alpha ? v : (v | 0xFF000000u));
    }
  }
  return result;
}

void DrawScene(TRasterSurface& surface) {
  TCanvas canvas(&surface);
  canvas.Brush().SetColor(clYellow);
  canvas.Pen().SetColor(clNavy);
  canvas.Ellipse(3, 4, 60, 40);
  canvas.Pen().SetWidth(3);
  canvas.MoveTo(0, surface.Height() - 1);
  canvas.LineTo(surface.Width(), 0);
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().SetColor(clRed);
  canvas.TextOut(8, 12, "Ag 123");  // anti-aliased: many shades
}

}  // namespace

TEST(PngEncoding, ReadsBackAsTheSurface) {
  const struct {
    const char* Label;
    std::int32_t Width, Height;
  } sizes[] = {{"one pixel", 1, 1},
               {"one row", 300, 1},
               {"one column", 1, 200},
               {"a scene", 120, 90},
               {"wide rows over several blocks", 2500, 70},
               {"more than one IDAT chunk of noise", 700, 700},
               {"too large to deflate in one piece", 4000, 2800}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.Label);
    TRasterSurface surface(size.Width, size.Height);
    DrawScene(surface);
    if (size.Width == 700) {
      // Pixels that do not compress, so that the deflated data spans several chunks.
      cairo_surface_t* cs = surface.CairoSurface();
      cairo_surface_flush(cs);
      std::uint32_t seed = 1;
      for (int y = 0; y < size.Height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(cs) +
                                                     y * cairo_image_surface_get_stride(cs));
        for (int x = 0; x < size.Width; ++x) {
          seed = seed * 1664525u + 1013904223u;
          row[x] = 0xFF000000u | (seed >> 8);
        }
      }
      cairo_surface_mark_dirty(cs);
    }
    const std::vector<std::uint8_t> bytes = surface.EncodePng();
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    cairo_surface_t* decoded = Decode(bytes);
    ASSERT_EQ(cairo_surface_status(decoded), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(decoded), size.Width);
    EXPECT_EQ(cairo_image_surface_get_height(decoded), size.Height);
    EXPECT_TRUE(Pixels(decoded) == Pixels(surface.CairoSurface()));
    cairo_surface_destroy(decoded);
  }
}

// A surface whose pixels were made translucent by drawing on its Cairo surface directly is
// written with an alpha channel, as Cairo's own PNG writer writes it: also when the only such
// pixel is the last one, long after the rows were first deflated as opaque, and when noise
// makes the deflater store its rows and read them again.
TEST(PngEncoding, TranslucentPixelsKeepTheirAlpha) {
  const auto areas = [](cairo_t* cr, std::int32_t, std::int32_t) {
    cairo_set_source_rgba(cr, 0.2, 0.6, 0.9, 0.5);
    cairo_rectangle(cr, 5, 5, 20, 10);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_rectangle(cr, 30, 20, 5, 5);
    cairo_fill(cr);
  };
  const auto last = [](cairo_t* cr, std::int32_t w, std::int32_t h) {
    cairo_set_source_rgba(cr, 0.2, 0.6, 0.9, 0.5);
    cairo_rectangle(cr, w - 1, h - 1, 1, 1);
    cairo_fill(cr);
  };
  const auto noise = [](cairo_t* cr, std::int32_t w, std::int32_t h) {
    std::uint32_t seed = 3;
    for (std::int32_t y = 0; y < h; ++y) {
      for (std::int32_t x = 0; x < w; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t more = seed * 2891336453u + 1;
        cairo_set_source_rgba(cr, (seed >> 8 & 255) / 255.0, (seed >> 16 & 255) / 255.0,
                              (more >> 16 & 255) / 255.0, 0.05 + (seed >> 24) / 300.0);
        cairo_rectangle(cr, x, y, 1, 1);
        cairo_fill(cr);
      }
    }
  };
  const struct {
    const char* Label;
    std::int32_t Width, Height;
    void (*Draw)(cairo_t*, std::int32_t, std::int32_t);
  } cases[] = {
      {"areas", 40, 30, +areas}, {"the last pixel", 900, 700, +last}, {"noise", 300, 250, +noise}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TRasterSurface surface(c.Width, c.Height);
    DrawScene(surface);
    cairo_t* cr = cairo_create(surface.CairoSurface());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    c.Draw(cr, c.Width, c.Height);
    cairo_destroy(cr);
    cairo_surface_t* ours = Decode(surface.EncodePng());
    cairo_surface_t* theirs = Decode(CairoPng(surface.CairoSurface()));
    ASSERT_EQ(cairo_surface_status(ours), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_format(ours), CAIRO_FORMAT_ARGB32);
    EXPECT_TRUE(Pixels(ours) == Pixels(theirs));
    cairo_surface_destroy(ours);
    cairo_surface_destroy(theirs);
  }
}

// The encoder keeps its buffers for the next image of the thread: what one image leaves in
// them (noise, an alpha channel) must not show through the plain rows of the next.
TEST(PngEncoding, ImagesInTurnOnOneThreadReadBackAsTheirSurfaces) {
  const auto translucent = [](TRasterSurface& surface) {
    DrawScene(surface);
    cairo_t* cr = cairo_create(surface.CairoSurface());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0.2, 0.6, 0.9, 0.5);
    cairo_paint(cr);
    cairo_destroy(cr);
  };
  const auto noise = [](TRasterSurface& surface) {
    cairo_surface_t* cs = surface.CairoSurface();
    cairo_surface_flush(cs);
    std::uint32_t seed = 7;
    for (int y = 0; y < surface.Height(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(cs) +
                                                   y * cairo_image_surface_get_stride(cs));
      for (int x = 0; x < surface.Width(); ++x) {
        seed = seed * 1664525u + 1013904223u;
        row[x] = 0xFF000000u | (seed >> 8);
      }
    }
    cairo_surface_mark_dirty(cs);
  };
  const struct {
    const char* Label;
    std::int32_t Width, Height;
    void (*Draw)(TRasterSurface&);
  } images[] = {{"translucent first", 90, 60, +translucent},
                {"a plain scene after it", 90, 60, DrawScene},
                {"noise", 90, 60, +noise},
                {"a plain scene after the noise", 90, 60, DrawScene},
                {"noise again", 90, 60, +noise},
                {"a smaller plain scene", 70, 45, DrawScene}};
  // A thread of its own, so that the buffers start out as a new thread's.
  std::thread([&] {
    for (const auto& image : images) {
      SCOPED_TRACE(image.Label);
      TRasterSurface surface(image.Width, image.Height);
      image.Draw(surface);
      cairo_surface_t* decoded = Decode(surface.EncodePng());
      ASSERT_EQ(cairo_surface_status(decoded), CAIRO_STATUS_SUCCESS);
      EXPECT_TRUE(Pixels(decoded) == Pixels(surface.CairoSurface()));
      cairo_surface_destroy(decoded);
    }
  }).join();
}

TEST(PngEncoding, EmptySurfaceIsRefused) {
  TRasterSurface surface(0, 0);
  try {
    (void)surface.EncodePng();
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot encode PNG."), std::string::npos) << e.what();
  }
}
