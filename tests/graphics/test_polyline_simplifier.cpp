// Polyline simplification: which vertices a run keeps, and that a dense line drawn from the
// kept vertices covers the same pixels as the whole line.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/graphics/CairoTarget.h"
#include "platform/graphics/PolylineSimplifier.h"
#include "platform/graphics/VectorPainter.h"

namespace {

std::vector<TPoint> Simplified(const std::vector<TPoint>& in) {
  std::vector<TPoint> out;
  TPolylineSimplifier simplifier(out);
  for (const TPoint p : in) simplifier.Add(p);
  simplifier.Finish();
  return out;
}

std::string ToString(const std::vector<TPoint>& points) {
  std::string s;
  // Appended piece by piece: GCC 12 at -O3 misreads `"(" + std::string` (-Wrestrict).
  for (const TPoint p : points) {
    s += '(';
    s += std::to_string(p.X);
    s += ',';
    s += std::to_string(p.Y);
    s += ')';
  }
  return s;
}

}  // namespace

TEST(PolylineSimplifier, KeepsTheExtremesOfEveryStraightRun) {
  struct Case {
    const char* Label;
    std::vector<TPoint> In;
    std::vector<TPoint> Out;
  };
  const std::vector<Case> cases = {
      {"a straight run keeps its ends", {{0, 0}, {1, 1}, {2, 2}, {5, 5}}, {{0, 0}, {5, 5}}},
      {"repeated vertices go", {{3, 3}, {3, 3}, {4, 3}, {4, 3}}, {{3, 3}, {4, 3}}},
      {"a corner stays", {{0, 0}, {4, 0}, {4, 4}}, {{0, 0}, {4, 0}, {4, 4}}},
      {"a column folding back keeps its full height and where it ends",
       {{0, 5}, {0, 9}, {0, 2}, {0, 7}, {1, 7}},
       {{0, 5}, {0, 9}, {0, 2}, {0, 7}, {1, 7}}},
      {"a column of many values keeps its extremes",
       {{0, 5}, {0, 6}, {0, 1}, {0, 8}, {0, 3}, {0, 9}, {0, 4}, {0, 0}, {0, 6}, {1, 6}},
       {{0, 5}, {0, 9}, {0, 0}, {0, 6}, {1, 6}}},
      {"a step of a pixel off the line stays",
       {{0, 0}, {10, 0}, {20, 1}, {30, 1}},
       {{0, 0}, {10, 0}, {20, 1}, {30, 1}}},
      {"one vertex", {{7, 7}}, {{7, 7}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToString(Simplified(c.In)), ToString(c.Out)) << c.Label;
  }
}

// Exact points: a vertex a twenty-fifth of a pixel off the line goes, one 0.3 off stays.
TEST(PolylineSimplifier, ExactPointsWithinTheToleranceGo) {
  std::vector<TPointF> out;
  TBasicPolylineSimplifier<TPointF> simplifier(out);
  for (const TPointF p : {TPointF{0, 0}, TPointF{1, 0}, TPointF{2, 0.04}, TPointF{3, 0},
                          TPointF{4, 0.3}, TPointF{5, 0}}) {
    simplifier.Add(p);
  }
  simplifier.Finish();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1].X, 3);
  EXPECT_EQ(out[2].Y, 0.3);
}

// A random walk of 200000 vertices over 300 columns, drawn whole and simplified on a 2x image:
// the simplified path has a small fraction of the vertices and differs in no pixel by more
// than the anti-aliasing of a tenth of a pixel.
TEST(PolylineSimplifier, ADenseLineDrawsTheSame) {
  constexpr int W = 320, H = 200, kScale = 2;
  std::mt19937 random(7);
  std::vector<TPoint> walk;
  std::int32_t y = 100;
  for (int i = 0; i < 200000; ++i) {
    y = std::clamp<std::int32_t>(y + std::int32_t(random() % 21) - 10, 5, H - 5);
    walk.push_back({10 + i * 300 / 200000, y});
  }
  EXPECT_LT(Simplified(walk).size(), walk.size() / 100);

  const auto draw = [&](double tolerance) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W * kScale, H * kScale);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, kScale, kScale);
    {
      TCairoTarget target(cr);
      TVectorPainter painter(target, tolerance);
      const TLogPen pen{psSolid, 1, clBlack};
      for (std::size_t i = 1; i < walk.size(); ++i) painter.Line(walk[i - 1], walk[i], pen);
    }
    cairo_surface_flush(s);
    std::vector<std::uint8_t> grey;
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int r = 0; r < H * kScale; ++r) {
      for (int x = 0; x < W * kScale; ++x) grey.push_back(data[r * stride + x * 4 + 1]);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return grey;
  };
  const std::vector<std::uint8_t> whole = draw(0);
  const std::vector<std::uint8_t> simplified = draw(DefaultSimplifyTolerance);
  int worst = 0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const int d = std::abs(int(whole[i]) - int(simplified[i]));
    worst = std::max(worst, d);
    differing += d > 8 ? 1 : 0;
  }
  EXPECT_LE(worst, 64) << "no pixel turns from ink to paper";
  EXPECT_LT(differing, whole.size() / 1000);
}
