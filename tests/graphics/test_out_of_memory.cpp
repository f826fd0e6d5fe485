// Running out of memory: every surface and buffer that can be large raises EOutOfMemory, which
// names what was being allocated and its size, and leaves what it was changing as it was. Each
// case runs in a child process whose address space may grow by only a little (RLIMIT_AS),
// after the case has made what it needs; the child reports the message back.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/OutOfMemory.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/EmfRecorder.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/graphics/VectorSurface.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sanitized.h"

namespace {

constexpr std::uint64_t MiB = 1 << 20;

using test_support::AddressSpaceInUse;

struct TCase {
  const char* Label;
  // Runs before the limit; returns what runs under it.
  std::function<std::function<void()>()> Prepare;
  const char* Expected;  // the whole message, or its start
};

// Forks; the child prepares, limits its address space to what it uses plus headroom, runs the
// case and writes back "the message" or what happened instead.
std::string RunLimited(const TCase& c, std::uint64_t headroom) {
  const test_support::TChildResult run = test_support::RunInChild([&c, headroom] {
    const std::function<void()> body = c.Prepare();
    const rlimit limit{AddressSpaceInUse() + headroom, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return std::string("setrlimit failed");
    try {
      body();
      return std::string("no error");
    } catch (const EOutOfMemory& e) {
      return e.Message();
    } catch (const std::exception& e) {
      return std::string("another error: ") + e.what();
    }
  });
  if (!run.Exited) return "the child crashed: status " + std::to_string(run.Status) + run.Output;
  return run.Output;
}

// Noise that deflate cannot shrink, so that the PNG file is as large as the pixels.
void FillWithNoise(TRasterSurface& surface) {
  cairo_surface_t* image = surface.CairoSurface();
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  std::uint32_t state = 12345;
  for (std::int32_t y = 0; y < surface.Height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    for (std::int32_t x = 0; x < surface.Width(); ++x) {
      state = state * 1664525u + 1013904223u;
      row[x] = 0xFF000000u | (state >> 8);
    }
  }
  cairo_surface_mark_dirty(image);
}

std::vector<TCase> Cases() {
  return {
      {"a raster surface", [] { return [] { TRasterSurface surface(32767, 32767); }; },
       "Out of memory: cannot allocate a raster surface of 32767 x 32767 pixels (4.0 GiB)"},
      {"a raster surface that grows stays as it was",
       [] {
         auto surface = std::make_shared<TRasterSurface>(40, 30);
         {
           TCanvas canvas(surface.get());
           canvas.Brush().SetColor(clRed);
           canvas.FillRect(TRect{0, 0, 10, 10});
         }
         return [surface] {
           try {
             surface->Resize(30000, 20000);
           } catch (const EOutOfMemory&) {
             if (surface->Width() != 40 || surface->Height() != 30 ||
                 surface->Pixel(3, 4) != clRed) {
               throw std::runtime_error("the surface changed");
             }
             throw;
           }
         };
       },
       "Out of memory: cannot allocate a raster surface of 30000 x 20000 pixels (2.2 GiB)"},
      {"an anti-aliased image surface",
       [] { return [] { TVectorSurface image(vfImage, 16000, 12000, 2.0); }; },
       "Out of memory: cannot allocate an image surface of 32000 x 24000 pixels (2.9 GiB)"},
      {"the PNG encoding",
       [] {
         auto surface = std::make_shared<TRasterSurface>(3000, 3000);
         FillWithNoise(*surface);
         return [surface] { surface->EncodePng(); };
       },
       "Out of memory: cannot allocate the PNG encoding of an image of 3000 x 3000 pixels "
       "(34.3 MiB)"},
      {"a metafile buffer",
       [] {
         auto points = std::make_shared<std::vector<TPoint>>(20000000);
         for (std::size_t i = 0; i < points->size(); ++i)
           (*points)[i] = TPoint{std::int32_t(i % 30000), std::int32_t(i / 30000)};
         return [points] {
           TEmfRecorder recorder(800, 600);
           TCanvas canvas(&recorder);
           canvas.Polygon(*points);
         };
       },
       "Out of memory: cannot allocate a metafile buffer"},
  };
}

TEST(OutOfMemory, EachSurfaceAndBufferNamesWhatAndHowMuch) {
#ifdef PLUME_SANITIZED
  GTEST_SKIP() << "sanitizers reserve address space that a limit cannot leave room for";
#endif
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.Label);
    const std::string message = RunLimited(c, 24 * MiB);
    EXPECT_EQ(message.substr(0, std::string(c.Expected).size()), c.Expected) << message;
  }
}

TEST(OutOfMemory, SizesAreWrittenForPeople) {
  EXPECT_EQ(ByteSizeText(0), "0 bytes");
  EXPECT_EQ(ByteSizeText(1), "1 byte");
  EXPECT_EQ(ByteSizeText(1023), "1023 bytes");
  EXPECT_EQ(ByteSizeText(1536), "1.5 KiB");
  EXPECT_EQ(ByteSizeText(std::uint64_t(32767) * 32767 * 4), "4.0 GiB");
}

}  // namespace
