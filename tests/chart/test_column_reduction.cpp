// The column reduction of dense lines: the reduced line must cover exactly the pixels of the
// line through every point, on the raster surface, with solid pens of several widths, inside
// a clip and far beyond it, for ordered and unordered, smooth and hostile data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "chart/ColumnReduction.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/TestRandom.h"

namespace {

using plume::engine::TColumnReducer;

constexpr std::int32_t kWidth = 240, kHeight = 160;
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

using test_support::TRandom;

// A line in pieces: each piece is drawn from a MoveTo to its first point on.
using TPieces = std::vector<std::vector<TPoint>>;

// Draws the pieces as the chart draws a line series, onto a clipped area of a fresh surface.
std::uint64_t Draw(const TPieces& pieces, std::int32_t penWidth) {
  TRasterSurface surface(kWidth, kHeight);
  TCanvas canvas(&surface);
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(TRect{0, 0, kWidth, kHeight});
  canvas.Pen().SetColor(clRed);
  canvas.Pen().SetWidth(penWidth);
  canvas.Handle()->BeginClip(TRect{10, 10, kWidth - 10, kHeight - 10});
  for (const std::vector<TPoint>& piece : pieces) {
    if (piece.empty()) continue;
    canvas.MoveTo(piece[0].X, piece[0].Y);
    for (std::size_t i = 1; i < piece.size(); ++i) canvas.LineTo(piece[i].X, piece[i].Y);
  }
  canvas.Handle()->EndClip();
  return pixelprobe::PixelHash(surface);
}

// The pieces reduced; `out` is drained now and then, as a painter that draws in batches does.
TPieces Reduce(const TPieces& pieces, std::size_t& reducedPoints) {
  TPieces result;
  reducedPoints = 0;
  std::vector<TPoint> out;
  TColumnReducer reducer(out);
  for (const std::vector<TPoint>& piece : pieces) {
    result.emplace_back();
    for (std::size_t i = 0; i < piece.size(); ++i) {
      reducer.Add(piece[i]);
      if (i % 97 == 0) {
        result.back().insert(result.back().end(), out.begin(), out.end());
        out.clear();
      }
    }
    reducer.Finish();
    result.back().insert(result.back().end(), out.begin(), out.end());
    reducedPoints += result.back().size();
    out.clear();
  }
  return result;
}

struct TCase {
  const char* Label;
  std::function<TPieces()> Make;
};

// n points over the columns left..right, in order, y from f(i).
std::vector<TPoint> Dense(std::int32_t n, std::int32_t left, std::int32_t right,
                          const std::function<std::int32_t(std::int32_t)>& f) {
  std::vector<TPoint> points;
  for (std::int32_t i = 0; i < n; ++i) {
    points.push_back(TPoint{left + std::int32_t(std::int64_t(i) * (right - left) / n), f(i)});
  }
  return points;
}

}  // namespace

TEST(ColumnReduction, ReducedLinesDrawTheSamePixels) {
  const std::vector<TCase> cases = {
      {"a dense wave",
       [] {
         return TPieces{Dense(20000, 0, kWidth, [](std::int32_t i) {
           return std::int32_t(80 + 60 * std::sin(i * 0.002) + i % 7);
         })};
       }},
      {"random walks in pieces",
       [] {
         TRandom r(7);
         TPieces pieces;
         for (int k = 0; k < 6; ++k) {
           std::int32_t y = r.Next(0, kHeight);
           pieces.push_back(Dense(3000, r.Next(-20, 100), r.Next(120, kWidth + 20), [&](auto) {
             y += r.Next(-4, 4);
             return y;
           }));
         }
         return pieces;
       }},
      {"spikes far beyond the plot",
       [] {
         return TPieces{Dense(5000, 5, kWidth - 5, [](std::int32_t i) {
           if (i % 211 == 0) return kMax;
           if (i % 307 == 0) return kMin;
           if (i % 53 == 0) return -100000;
           return 80 + i % 3;
         })};
       }},
      {"steps",
       [] {
         return TPieces{Dense(4000, 0, kWidth, [](std::int32_t i) { return 20 + (i / 300) * 9; })};
       }},
      {"unordered columns",
       [] {
         TRandom r(11);
         std::vector<TPoint> points;
         for (int i = 0; i < 4000; ++i) {
           const std::int32_t x = r.Next(0, 7) == 0 ? r.Next(-10, kWidth + 10) : 50 + i % 5;
           points.push_back(TPoint{x, r.Next(-20, kHeight + 20)});
         }
         return TPieces{points};
       }},
      {"repeated points and single points",
       [] {
         TPieces pieces{{TPoint{30, 30}}, {TPoint{40, 40}, TPoint{40, 40}, TPoint{40, 40}}};
         std::vector<TPoint> repeats;
         for (int i = 0; i < 50; ++i) repeats.push_back(TPoint{60 + i / 10, 70 - (i % 3)});
         pieces.push_back(repeats);
         pieces.push_back({TPoint{100, 20}, TPoint{100, 120}, TPoint{100, 20}});
         pieces.push_back({TPoint{110, 50}, TPoint{110, 30}, TPoint{110, 90}, TPoint{111, 60}});
         return pieces;
       }},
      {"columns far outside",
       [] {
         return TPieces{{TPoint{kMin, 5}, TPoint{kMin, 100}, TPoint{-5, 50}, TPoint{kMax, 70},
                         TPoint{kMax, -70}, TPoint{120, 80}}};
       }},
  };
  for (const TCase& c : cases) {
    const TPieces pieces = c.Make();
    std::size_t inputPoints = 0;
    for (const auto& piece : pieces) inputPoints += piece.size();
    std::size_t reducedPoints = 0;
    const TPieces reduced = Reduce(pieces, reducedPoints);
    for (const std::int32_t width : {1, 2, 3}) {
      SCOPED_TRACE(std::string(c.Label) + ", pen " + std::to_string(width));
      EXPECT_EQ(Draw(reduced, width), Draw(pieces, width));
    }
    EXPECT_LE(reducedPoints, inputPoints) << c.Label;
  }
}

// Ordered points on W columns come out as at most four a column, in their order.
TEST(ColumnReduction, KeepsFirstLowestHighestAndLastOfEachColumn) {
  std::vector<TPoint> out;
  TColumnReducer reducer(out);
  for (const TPoint p : {TPoint{0, 5}, TPoint{0, 9}, TPoint{0, 1}, TPoint{0, 4}, TPoint{1, 3},
                         TPoint{1, 3}, TPoint{2, 2}, TPoint{2, 0}, TPoint{2, 7}, TPoint{2, 7}}) {
    reducer.Add(p);
  }
  reducer.Finish();
  const std::vector<TPoint> expected = {{0, 5}, {0, 9}, {0, 1}, {0, 4},
                                        {1, 3}, {2, 2}, {2, 0}, {2, 7}};
  EXPECT_EQ(out, expected);
  out.clear();
  for (std::int32_t i = 0; i < 100000; ++i) reducer.Add(TPoint{i / 1000, (i * 7919) % 1013});
  reducer.Finish();
  EXPECT_LE(out.size(), 4u * 100);
}
