// Text drawn on many threads at once, by threads that come and go. Cairo keeps one cache of
// scaled fonts for the whole process: a thread that ends drops its fonts while others take
// the same fonts up again and draw with them, straight and turned. Every picture must equal
// the one a lone thread draws, and nothing may abort. Bounded: a fixed number of threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/graphics/TextLayout.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

constexpr int Running = 8;         // threads drawing at any time
constexpr int ThreadsInAll = 160;  // each draws one sheet and ends

// A sheet of labels in several sizes, weights and turns, as an axis and its titles use them.
std::vector<std::uint8_t> DrawSheet() {
  TRasterSurface surface(480, 400);
  TCanvas canvas(&surface);
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(TRect{0, 0, 480, 400});
  HDC dc = canvas.Handle();
  SetBkMode(dc, TRANSPARENT);
  // Each column turns its labels differently; the origin is where a label's cell starts.
  const struct {
    std::int32_t Escapement;
    std::int32_t X;
    std::int32_t Dy;  // where in its row a label starts
  } columns[] = {{0, 10, 10}, {450, 130, 60}, {900, 250, 70}, {2700, 400, 0}};
  int k = 0;
  for (std::int32_t height = -9; height >= -21; height -= 3) {
    const std::int32_t top = 10 + (-9 - height) / 3 * 78;
    for (const auto& column : columns) {
      const std::int32_t weight = k % 2 == 0 ? FW_NORMAL : FW_BOLD;
      HFONT font = CreateFont(height, 0, column.Escapement, column.Escapement, weight, k % 3 == 0,
                              false, false, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_LH_ANGLES,
                              ANTIALIASED_QUALITY, 4, "Arial");
      HGDIOBJ previous = SelectObject(dc, font);
      TextOut(dc, column.X, top + column.Dy, "Sales " + std::to_string(k));
      SelectObject(dc, previous);
      DeleteObject(font);
      ++k;
    }
  }
  return surface.EncodePng();
}

// The demo's fonts measured by threads that all make their first device context at once, while
// the font configuration is still being read: each gets the widths and cell metrics that the
// main thread measures afterwards.
TEST(TextThreads, ThreadsSettingUpTheirFontsTogetherMeasureAlike) {
  const auto measure = [] {
    TRasterSurface surface(8, 8);
    std::string seen;
    for (const std::int32_t height : {-11, -19}) {
      for (const std::int32_t weight : {FW_NORMAL, FW_BOLD}) {
        TLogFont font;
        font.Height = height;
        font.Weight = weight;
        const TTextMetrics m = GetTextMetrics(font);
        seen += std::to_string(m.Ascent) + "+" + std::to_string(m.Descent);
        for (const char* text : {"Revenue", "-22500", "Cum. Cash Flow"})
          seen += " " + std::to_string(MeasureText(font, text).cx);
        seen += "\n";
      }
    }
    return seen;
  };
  std::vector<std::string> seen(Running);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < Running; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < Running) std::this_thread::yield();
      seen[t] = measure();
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string expected = measure();
  for (int t = 0; t < Running; ++t) EXPECT_EQ(seen[t], expected) << "thread " << t;
}

// Fonts asked for ahead of their first use measure as fonts that are not, on threads of their
// own so that each starts without fonts: sizes, a cell height, styles, other faces and one that
// is not installed, asked for once, twice, and after their use.
TEST(TextThreads, FontsPreparedAheadMeasureAsFontsThatAreNot) {
  const struct {
    std::int32_t Height;
    std::int32_t Weight;
    bool Italic;
    bool Underline;
    const char* Face;
  } cases[] = {
      {-11, FW_NORMAL, false, false, "Arial"},   {-11, FW_BOLD, false, false, "Arial"},
      {-19, FW_NORMAL, false, false, "Arial"},   {0, FW_NORMAL, false, false, "Arial"},
      {20, FW_NORMAL, false, false, "Arial"},    {-15, FW_NORMAL, true, false, "Arial"},
      {-11, FW_NORMAL, false, true, "Arial"},    {-30, FW_NORMAL, false, false, "Times"},
      {-12, FW_NORMAL, false, false, "No Such"}, {14, FW_BOLD, false, false, "OpenSymbol"}};
  std::vector<TLogFont> fonts;
  for (const auto& c : cases) {
    TLogFont font;
    font.Height = c.Height;
    font.Weight = c.Weight;
    font.Italic = c.Italic;
    font.Underline = c.Underline;
    font.FaceName = c.Face;
    fonts.push_back(font);
  }
  const auto measure = [&](bool prepare) {
    std::string seen;
    std::thread([&] {
      if (prepare) PrepareFonts(fonts);
      for (const TLogFont& font : fonts) {
        const TTextMetrics m = GetTextMetrics(font);
        std::u16string utf16;
        const std::vector<std::int32_t> advances = TextAdvances(font, "Revenue 2014", utf16);
        seen += font.FaceName + " " + std::to_string(font.Height) + ": " +
                std::to_string(m.Ascent) + "+" + std::to_string(m.Descent) + " " +
                std::to_string(MeasureText(font, "Cum. Cash Flow").cx) + " " +
                std::to_string(std::accumulate(advances.begin(), advances.end(), 0)) + "\n";
        if (prepare) PrepareFonts(fonts);
      }
    }).join();
    return seen;
  };
  EXPECT_EQ(measure(true), measure(false));
}

TEST(TextThreads, ThreadsThatComeAndGoDrawTheSameTextAsOne) {
  // The expected sheet from a thread of its own, whose fonts are gone when the others start.
  std::vector<std::uint8_t> expected;
  std::thread([&] { expected = DrawSheet(); }).join();
  ASSERT_FALSE(expected.empty());

  std::atomic<int> next{0};
  std::atomic<int> differing{0};
  std::vector<std::thread> workers;
  // Each worker starts the next drawing thread when its own has ended, so that threads end
  // and begin all the time while others draw.
  for (int w = 0; w < Running; ++w) {
    workers.emplace_back([&] {
      while (next.fetch_add(1) < ThreadsInAll) {
        std::thread([&] {
          if (DrawSheet() != expected) differing.fetch_add(1);
        }).join();
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(differing.load(), 0) << "of " << ThreadsInAll << " sheets";
}

}  // namespace
