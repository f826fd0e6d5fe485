// Drawing of TBSpline: the calls it makes on a canvas, and what lands on real pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/RasterSurface.h"
#include "spline/BSplines.h"

namespace {

// Compares what TBSpline::Draw sends to a canvas with the points and settings of the spline. Most
// tests put a recording device context behind the canvas and check the list of calls; the last
// draws on a raster surface and samples pixels. Draw emits the curve first, as one move followed
// by its lines, and then the point marks, so the tests find a call by its position in the list.
TVertex V(float x, float y) {
  return TVertex{x, y};
}

// A device context that only records the drawing calls, with the pen colour of each.
class TRecordingContext : public TDeviceContext {
 public:
  // Moves and lines fill only the target point and ellipses only the box; the other one stays
  // value-initialised. The pen colour is copied at the time of the call, so a later colour change
  // does not touch earlier entries.
  struct Call {
    char kind;  // 'M' move, 'L' line, 'E' ellipse
    TPoint to;
    TRect box;
    TColor pen;
  };
  std::vector<Call> calls;

  int Count(char kind) const {
    int n = 0;
    for (const Call& c : calls) n += c.kind == kind;
    return n;
  }

 protected:
  void DoMoveTo(TPoint to) override { calls.push_back({'M', to, {}, Pen().Color}); }
  void DoLine(TPoint, TPoint to) override { calls.push_back({'L', to, {}, Pen().Color}); }
  void DoEllipse(const TRect& r) override { calls.push_back({'E', {}, r, Pen().Color}); }
  // These overrides leave no trace in the list, so the size checks below count moves, lines and
  // ellipses only.
  void DoRectangle(const TRect&) override {}
  void DoPolygon(std::span<const TPoint>) override {}
  void DoFillRect(const TRect&) override {}
  void DoTextOut(std::int32_t, std::int32_t, std::string_view) override {}
  void PushClip(const TRect&) override {}
  void PopClip() override {}
};

const std::vector<TVertex> kFive = {V(10, 100), V(40, 30), V(70, 80), V(100, 20), V(130, 90)};

void AddAll(TBSpline& spline, const std::vector<TVertex>& points) {
  for (const TVertex& p : points) spline.AddPoint(p);
}

}  // namespace

TEST(SplineDrawing, OneMoveAndOneLinePerSegment) {
  const struct {
    const char* label;
    std::int32_t lines;  // written to NumberOfLines; -1 keeps the default
    int moves;
    int lineCalls;
  } rows[] = {
      {"default 100 lines", -1, 1, 100},
      {"600 lines", 600, 1, 600},
      {"capped at 600", 5000, 1, 600},
      {"one line", 1, 1, 1},
      {"no lines", 0, 0, 0},
      {"negative", -3, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TBSpline spline;
    AddAll(spline, kFive);
    spline.SetInterpolated(true);
    // -1 means "do not call the setter" here, which is why the negative row uses -3.
    if (row.lines != -1) spline.SetNumberOfLines(row.lines);
    TRecordingContext dc;
    TCanvas canvas(&dc);
    spline.Draw(canvas);
    EXPECT_EQ(dc.Count('M'), row.moves);
    EXPECT_EQ(dc.Count('L'), row.lineCalls);
    EXPECT_EQ(dc.Count('E'), 0);
    // With no lines the list is empty, and front() and back() need at least one entry.
    if (row.moves > 0) {
      EXPECT_EQ(dc.calls.front().to, (TPoint{10, 100}));
      EXPECT_EQ(dc.calls.back().to, (TPoint{130, 90}));
    }
  }
}

TEST(SplineDrawing, TheCurveUsesTheCurrentPenAndFollowsTheSamples) {
  TBSpline spline;
  AddAll(spline, kFive);
  spline.SetInterpolated(true);
  spline.SetNumberOfLines(8);
  TRecordingContext dc;
  TCanvas canvas(&dc);
  canvas.Pen().SetColor(clBlue);
  spline.Draw(canvas);
  // Eight lines give one move plus eight line calls, so entry i holds sample i. The assertion is
  // fatal because the loop indexes the list up to 8.
  ASSERT_EQ(dc.calls.size(), 9u);
  for (int i = 0; i <= 8; ++i) {
    SCOPED_TRACE("sample " + std::to_string(i));
    // Eighths are exact in single precision, so narrowing the parameter to float loses nothing.
    const TVertex p = spline.CurvePoint(float(i / 8.0L));
    EXPECT_EQ(dc.calls[std::size_t(i)].to,
              (TPoint{std::int32_t(std::lrint(p.X)), std::int32_t(std::lrint(p.Y))}));
    EXPECT_EQ(dc.calls[std::size_t(i)].pen, clBlue);
  }
  // The interpolated curve meets the points at every second sample.
  EXPECT_EQ(dc.calls[2].to, (TPoint{40, 30}));
  // Five points span four intervals, so sample i lies at s = i / 8 * 4 + 1; sample 4 gives s = 3,
  // the third point.
  EXPECT_EQ(dc.calls[4].to, (TPoint{70, 80}));
  EXPECT_EQ(dc.calls[6].to, (TPoint{100, 20}));
  EXPECT_EQ(canvas.Pen().Color(), clBlue);
}

TEST(SplineDrawing, FewerThanTwoPointsDrawAtTheOrigin) {
  TBSpline spline;
  spline.AddPoint(V(50, 50));
  spline.SetNumberOfLines(4);
  TRecordingContext dc;
  TCanvas canvas(&dc);
  spline.Draw(canvas);
  // A single point still produces the full sequence of 1 + 4 calls, but at (0, 0) and not at the
  // point itself.
  ASSERT_EQ(dc.calls.size(), 5u);
  for (const auto& call : dc.calls) EXPECT_EQ(call.to, (TPoint{0, 0}));
}

TEST(SplineDrawing, PointMarksAreRedCirclesAroundRoundedPoints) {
  TBSpline spline;
  AddAll(spline, {V(10.5f, 20.5f), V(11.5f, -3.5f), V(40, 30)});
  spline.SetShowPoints(true);
  spline.SetNumberOfLines(10);
  TRecordingContext dc;
  TCanvas canvas(&dc);
  canvas.Pen().SetColor(clBlue);
  spline.Draw(canvas);
  ASSERT_EQ(dc.calls.size(), 11u + 3u);
  // Halves round to the even neighbour: 10.5 and 20.5 become 10 and 20, 11.5 and -3.5 become 12
  // and -4. Each box reaches 2 to every side, so the second is 12 - 2, -4 - 2, 12 + 2, -4 + 2.
  const TRect expected[] = {{8, 18, 12, 22}, {10, -6, 14, -2}, {38, 28, 42, 32}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("point " + std::to_string(i + 1));
    const auto& call = dc.calls[std::size_t(11 + i)];
    EXPECT_EQ(call.kind, 'E');
    EXPECT_EQ(call.box, expected[i]);
    EXPECT_EQ(call.pen, clRed);
  }
  EXPECT_EQ(dc.calls[10].pen, clBlue);
  EXPECT_EQ(canvas.Pen().Color(), clRed);  // the pen stays red
}

TEST(SplineDrawing, MarksAreDrawnEvenWithoutACurve) {
  for (std::int32_t lines : {0, -1}) {
    SCOPED_TRACE("NumberOfLines " + std::to_string(lines));
    TBSpline spline;
    AddAll(spline, kFive);
    // Here -1 really is passed to the setter, unlike the table of the first test.
    spline.SetNumberOfLines(lines);
    spline.SetShowPoints(true);
    TRecordingContext dc;
    TCanvas canvas(&dc);
    spline.Draw(canvas);
    EXPECT_EQ(dc.Count('M') + dc.Count('L'), 0);
    EXPECT_EQ(dc.Count('E'), 5);
  }
}

TEST(SplineDrawing, NonFiniteAndHugeCoordinatesSaturate) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* label;
    TVertex point;
    // A centre beyond the integer range sticks at the limit, and so does a box side that would
    // pass it: 3e9 gives kMax - 2 to kMax, not kMax + 2. NaN counts as 0.
    TRect mark;
  } rows[] = {
      {"huge", V(3e9f, -3e9f), {kMax - 2, kMin, kMax, kMin + 2}},
      {"infinite", V(inf, -inf), {kMax - 2, kMin, kMax, kMin + 2}},
      {"NaN", V(nan, nan), {-2, -2, 2, 2}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TBSpline spline;
    spline.AddPoint(row.point);
    spline.AddPoint(row.point);
    spline.SetShowPoints(true);
    spline.SetNumberOfLines(3);
    TRecordingContext dc;
    TCanvas canvas(&dc);
    spline.Draw(canvas);
    // Three lines make calls 0 to 3, so the first mark is call 4.
    ASSERT_EQ(dc.calls.size(), 4u + 2u);
    EXPECT_EQ(dc.calls[4].box, row.mark);
  }
}

TEST(SplineDrawing, CurveAndMarksOnRealPixels) {
  TRasterSurface surface(160, 120);
  TCanvas canvas(&surface);
  canvas.Pen().SetColor(clBlack);
  TBSpline spline;
  // A straight curve along row 20, and a middle point well below it that is only marked.
  AddAll(spline, {V(10, 20), V(80, 20), V(150, 20)});
  spline.FSetKnuckle(2, false);
  spline.Draw(canvas);
  TBSpline marks;
  AddAll(marks, {V(80, 90), V(80, 90)});
  marks.SetShowPoints(true);
  // Zero lines suppress the curve, leaving only the marks. This spline is drawn second because
  // drawing marks leaves the canvas pen red, and the curve has to be black.
  marks.SetNumberOfLines(0);
  marks.Draw(canvas);

  EXPECT_EQ(surface.Pixel(40, 20), clBlack);
  EXPECT_EQ(surface.Pixel(120, 20), clBlack);
  EXPECT_EQ(surface.Pixel(40, 25), clWhite);
  EXPECT_EQ(surface.Pixel(155, 20), clWhite);  // beyond the last point
  bool red = false;
  // The mark covers about 78 to 82 by 88 to 92. One pixel of margin and accepting any red pixel
  // keeps the check independent of how the ellipse is rasterised.
  for (int y = 87; y <= 93; ++y)
    for (int x = 77; x <= 83; ++x) red = red || surface.Pixel(x, y) == clRed;
  EXPECT_TRUE(red);
  EXPECT_EQ(surface.Pixel(80, 70), clWhite);
  EXPECT_EQ(surface.Pixel(90, 90), clWhite);
}
