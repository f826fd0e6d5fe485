// Areas, pie slices, reference marks, notes and value labels drawn from their pixels.
#include "chart/SeriesPainters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "chart/PaintInternal.h"
#include "platform/base/PixelMath.h"
#include "spline/BSplines.h"

namespace plume_paint {

namespace {

using i64 = std::int64_t;

// The runs of two or more drawn points in a row, as [first, last) ranges.
template <class Visit>
void ForEachRun(std::span<const TAreaPoint> points, Visit visit) {
  std::size_t i = 0;
  while (i < points.size()) {
    if (!points[i].Drawn) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < points.size() && points[end].Drawn) ++end;
    // A lone drawn point spans no width and is skipped. With drawn flags 1,1,0,1,0,1,1,1 the
    // visits are [0, 2) and [5, 8).
    if (end - i >= 2) visit(i, end);
    i = end;
  }
}

}  // namespace

// One closed outline per run: along the tops in point order, then back along the bases, so that
// the sides join at the run's two ends. A gap in the drawn points starts a new polygon.
std::vector<std::vector<TPoint>> AreaPolygons(std::span<const TAreaPoint> Points) {
  std::vector<std::vector<TPoint>> polygons;
  ForEachRun(Points, [&](std::size_t first, std::size_t end) {
    std::vector<TPoint>& p = polygons.emplace_back();
    p.reserve(2 * (end - first));
    for (std::size_t k = first; k < end; ++k) p.push_back(TPoint{Points[k].X, Points[k].Top});
    // The comparison sees k before the decrement, so the body runs from end - 1 down to first and
    // the unsigned index is not used below 0, even when first is 0.
    for (std::size_t k = end; k-- > first;) p.push_back(TPoint{Points[k].X, Points[k].Base});
  });
  return polygons;
}

namespace {

// Samples of the interpolating curve through points, taken as TBSpline::Draw takes them for
// a smooth series of that many values.
std::vector<TPointF> CurveSamples(const std::vector<TVertex>& points) {
  TBSpline spline;
  for (const TVertex& p : points) spline.AddPoint(p);
  // A column held by two points is a step of the band: a corner there keeps it straight.
  for (std::size_t k = 1; k < points.size(); ++k) {
    if (points[k].X != points[k - 1].X) continue;
    // The pair at indices k - 1 and k is passed as k and k + 1, since the knuckle numbers count
    // from 1.
    spline.FSetKnuckle(std::int32_t(k), true);
    spline.FSetKnuckle(std::int32_t(k + 1), true);
  }
  spline.SetInterpolated(true);
  // Twenty lines per point, capped at 2^20; the cap takes effect from 52429 points on.
  spline.SetNumberOfLines(std::int32_t(std::min<std::size_t>(points.size() * 20, 1 << 20)));
  const std::int32_t lines = spline.NumberOfLines();
  std::vector<TPointF> samples;
  samples.reserve(std::size_t(lines) + 1);
  // The bound is inclusive: n lines need n + 1 samples, and the parameter runs from exactly 0 to
  // exactly 1, so both ends of the curve are sampled.
  for (std::int32_t i = 0; i <= lines; ++i) {
    const TVertex v = spline.CurvePoint(float((long double)i / lines));
    samples.push_back(TPointF{v.X, v.Y});
  }
  return samples;
}

TPoint Rounded(TPointF p) {
  return TPoint{RoundToInt(p.X), RoundToInt(p.Y)};
}

}  // namespace

// Top and base are sampled separately, with the same runs as AreaPolygons. Base may hold far fewer
// points than Top, so users must not pair the two by index.
std::vector<TSmoothRun> SmoothRuns(std::span<const TAreaPoint> Points) {
  std::vector<TSmoothRun> runs;
  ForEachRun(Points, [&](std::size_t first, std::size_t end) {
    std::vector<TVertex> tops, bases;
    bool flat = true;
    for (std::size_t k = first; k < end; ++k) {
      tops.push_back(TVertex{float(Points[k].X), float(Points[k].Top)});
      bases.push_back(TVertex{float(Points[k].X), float(Points[k].Base)});
      flat = flat && Points[k].Base == Points[first].Base;
    }
    TSmoothRun& run = runs.emplace_back();
    run.Top = CurveSamples(tops);
    if (flat) {
      const auto row = float(Points[first].Base);
      // A level base needs only its two ends. They take their X from the sampled top, not from the
      // input points, so the sides of the area stay vertical.
      run.Base = {TPointF{run.Top.front().X, row}, TPointF{run.Top.back().X, row}};
    } else {
      run.Base = CurveSamples(bases);
    }
  });
  return runs;
}

void FillArea(TCanvas& Canvas, std::span<const TAreaPoint> Points, bool Smooth) {
  const TPenStyle style = Canvas.Pen().Style();
  // Polygon would also stroke the outline, including the sides and the base. The clear pen leaves
  // the fill alone, and the old style is put back at the end for DrawAreaEdge.
  Canvas.Pen().SetStyle(psClear);
  if (Smooth) {
    for (const TSmoothRun& run : SmoothRuns(Points)) {
      std::vector<TPoint> polygon;
      polygon.reserve(run.Top.size() + run.Base.size());
      for (const TPointF& p : run.Top) polygon.push_back(Rounded(p));
      // The base is walked backwards to close the outline without crossing it.
      for (auto p = run.Base.rbegin(); p != run.Base.rend(); ++p) polygon.push_back(Rounded(*p));
      Canvas.Polygon(polygon);
    }
  } else {
    for (const std::vector<TPoint>& polygon : AreaPolygons(Points)) Canvas.Polygon(polygon);
  }
  Canvas.Pen().SetStyle(style);
}

void DrawArea(TCanvas& Canvas, std::span<const TAreaPoint> Points, bool Smooth) {
  // The fill goes first, so the edge line stays visible on top of it.
  FillArea(Canvas, Points, Smooth);
  DrawAreaEdge(Canvas, Points, Smooth);
}

void DrawAreaEdge(TCanvas& Canvas, std::span<const TAreaPoint> Points, bool Smooth) {
  if (Smooth) {
    // A canvas that keeps fractions gets the unrounded samples as one polyline; otherwise they are
    // rounded as in FillArea, so the edge follows the filled border.
    const bool exact = Canvas.Handle()->KeepsSubpixel();
    for (const TSmoothRun& run : SmoothRuns(Points)) {
      if (exact) {
        Canvas.Handle()->PolylineF(run.Top);
        continue;
      }
      const TPoint start = Rounded(run.Top.front());
      Canvas.MoveTo(start.X, start.Y);
      for (std::size_t k = 1; k < run.Top.size(); ++k) {
        const TPoint p = Rounded(run.Top[k]);
        Canvas.LineTo(p.X, p.Y);
      }
    }
    return;
  }
  ForEachRun(Points, [&](std::size_t first, std::size_t end) {
    Canvas.MoveTo(Points[first].X, Points[first].Top);
    for (std::size_t k = first + 1; k < end; ++k) Canvas.LineTo(Points[k].X, Points[k].Top);
  });
}

TColor Tint(TColor Color) {
  // Halfway to white, rounded up: 0 gives 128, 100 gives 178 and 255 stays 255. The sum is formed
  // as an int, so it doesn't wrap at 8 bits.
  const auto half = [](std::uint8_t c) { return std::uint8_t((c + 255 + 1) / 2); };
  return RGB(half(GetRValue(Color)), half(GetGValue(Color)), half(GetBValue(Color)));
}

void DrawReferenceMark(TCanvas& Canvas, const TRect& Plot, bool Horizontal, std::int32_t At,
                       std::optional<std::int32_t> Until, const std::string& Caption) {
  const TRect plot = NormalizedRect(Plot);
  const i64 low = Horizontal ? plot.Top : plot.Left;
  const i64 high = Horizontal ? plot.Bottom : plot.Right;
  // Without Until both ends equal At, so the clipping test and the caption placement below serve
  // lines and bands alike.
  i64 a = At, b = Until.value_or(At);
  if (a > b) std::swap(a, b);
  if (b < low || a >= high) return;  // wholly outside the plot
  if (Until) {
    // Both given pixels belong to the band, hence b + 1 for the exclusive edge: At 10 and Until 14
    // fill 10 to 14. In 64 bits the addition can't overflow.
    const i64 from = std::max(a, low), to = std::min(b + 1, high);
    const TRect band = Horizontal ? TRect{plot.Left, Clamp32(from), plot.Right, Clamp32(to)}
                                  : TRect{Clamp32(from), plot.Top, Clamp32(to), plot.Bottom};
    Canvas.FillRect(band);
  } else {
    if (Horizontal) {
      Canvas.MoveTo(plot.Left, At);
      Canvas.LineTo(plot.Right, At);
    } else {
      Canvas.MoveTo(At, plot.Top);
      Canvas.LineTo(At, plot.Bottom);
    }
  }
  if (Caption.empty()) return;
  const TBrushStyle brush = Canvas.Brush().Style();
  Canvas.Brush().SetStyle(bsClear);
  const TSize text = Canvas.TextExtent(Caption);
  if (Horizontal) {
    // Right-aligned above the line, or above the band's upper edge, inside the plot.
    const i64 top = std::max<i64>(i64(plot.Top), std::max(a, low) - 2 - text.cy);
    // Near the plot's top the caption is held at the top edge and may then overlap the mark. With
    // a right edge of 400 and a text 60 wide it starts at 336.
    Canvas.TextOut(Clamp32(i64(plot.Right) - 4 - text.cx), Clamp32(top), Caption);
  } else {
    // Turned to read upwards along the line, just right of it (or of the band), its end 4
    // pixels below the plot's top; left of the line where the plot ends too soon.
    i64 left = std::max(b, low) + 3;
    // For a line at 392, a plot ending at 400 and a text 12 high, 395 + 12 passes the edge, so the
    // caption moves to 377, ending 3 pixels left of the line.
    if (left + text.cy > i64(plot.Right)) left = std::min(a, high) - 3 - text.cy;
    // The start is the lower end of the turned text, so the text's width is added downwards. A
    // caption longer than the plot is high starts 4 pixels above the bottom and runs out past the
    // top.
    const i64 start = std::min<i64>(i64(plot.Top) + 4 + text.cx, i64(plot.Bottom) - 4);
    DrawRotatedText(Canvas, Clamp32(left), Clamp32(start), Caption, 90);
  }
  Canvas.Brush().SetStyle(brush);
}

std::vector<TPoint> ArrowHead(TPoint From, TPoint To, std::int32_t Length) {
  const double dx = double(To.X) - From.X, dy = double(To.Y) - From.Y;
  const double d = std::hypot(dx, dy);
  // Coinciding points give no direction to divide by; the empty result tells DrawNote to draw no
  // head.
  if (!(d > 0)) return {};
  const double ux = dx / d, uy = dy / d;
  // Back along the line by Length, and half of it to either side.
  const double bx = To.X - ux * Length, by = To.Y - uy * Length;
  // The unit direction turned by a right angle, times half of Length. From (0, 0) to (10, 0) with
  // Length 6, the base centre is (4, 0) and the corners are (4, 3) and (4, -3).
  const double sx = -uy * Length / 2.0, sy = ux * Length / 2.0;
  return {To, TPoint{RoundToInt(bx + sx), RoundToInt(by + sy)},
          TPoint{RoundToInt(bx - sx), RoundToInt(by - sy)}};
}

void DrawNote(TCanvas& Canvas, TPoint At, const std::string& Text, bool Arrow) {
  const TBrushStyle brush = Canvas.Brush().Style();
  Canvas.Brush().SetStyle(bsClear);
  const TSize text = Canvas.TextExtent(Text);
  if (!Arrow) {
    // Centred, with its bottom 4 pixels above the point: a 40 by 12 text for (100, 100) goes to
    // (80, 84).
    Canvas.TextOut(Clamp32(i64(At.X) - text.cx / 2), Clamp32(i64(At.Y) - 4 - text.cy), Text);
    Canvas.Brush().SetStyle(brush);
    return;
  }
  // The text's lower-left corner 24 pixels right of and above the point; the arrow runs from
  // just below the text's start to the point.
  constexpr std::int32_t kOffset = 24;
  const TPoint tail{Clamp32(i64(At.X) + kOffset), Clamp32(i64(At.Y) - kOffset)};
  Canvas.TextOut(tail.X, Clamp32(i64(tail.Y) - text.cy), Text);
  Canvas.MoveTo(tail.X, tail.Y);
  Canvas.LineTo(At.X, At.Y);
  const std::vector<TPoint> head = ArrowHead(tail, At, 7);
  if (!head.empty()) {
    const TColor fill = Canvas.Brush().Color();
    Canvas.Brush().SetStyle(bsSolid);
    // The head is filled in the pen's colour to match the shaft. The brush colour is put back
    // right after, and the style last.
    Canvas.Brush().SetColor(Canvas.Pen().Color());
    Canvas.Polygon(head);
    Canvas.Brush().SetColor(fill);
  }
  Canvas.Brush().SetStyle(brush);
}

// Slices are drawn in a first pass and labels in a second, so a later slice can't cover an earlier
// label. Style must set up the canvas for slice k before its outline is drawn. The brush isn't
// restored: with Labels set it ends solid white.
void DrawPie(TCanvas& Canvas, const TPieLayout& Pie,
             const std::function<void(TCanvas&, std::size_t)>& Style, bool Labels) {
  for (std::size_t k = 0; k < Pie.Slices.size(); ++k) {
    Style(Canvas, k);
    Canvas.Polygon(SliceOutline(Pie, Pie.Slices[k]));
  }
  if (!Labels) return;
  std::vector<TRect> boxes;
  for (const TPieSlice& slice : Pie.Slices) {
    const TSize text = Canvas.TextExtent(slice.Label);
    const i64 left = i64(slice.LabelAt.X) - text.cx / 2, top = i64(slice.LabelAt.Y) - text.cy / 2;
    // One pixel of margin on either side, which the text position below adds back.
    boxes.push_back(TRect{Clamp32(left - 1), Clamp32(top), Clamp32(left + text.cx + 1),
                          Clamp32(top + text.cy)});
  }
  // Halving the limits keeps the rectangle's width and height within int32, while leaving the
  // labels practically unbounded.
  const TRect all{
      std::numeric_limits<std::int32_t>::min() / 2, std::numeric_limits<std::int32_t>::min() / 2,
      std::numeric_limits<std::int32_t>::max() / 2, std::numeric_limits<std::int32_t>::max() / 2};
  const std::vector<bool> kept = ThinLabels(boxes, all);
  // Style may have left a pattern on the brush, which would show behind the labels.
  Canvas.Brush().SetBitmap(nullptr);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(clWhite);
  for (std::size_t k = 0; k < Pie.Slices.size(); ++k) {
    if (!kept[k]) continue;
    Canvas.FillRect(boxes[k]);
    Canvas.TextOut(Clamp32(i64(boxes[k].Left) + 1), boxes[k].Top, Pie.Slices[k].Label);
  }
}

void DrawLabels(TCanvas& Canvas, std::span<const TPlacedLabel> Labels, const TRect& Area) {
  std::vector<TRect> boxes;
  boxes.reserve(Labels.size());
  for (const TPlacedLabel& label : Labels) boxes.push_back(label.Box);
  // The flags run parallel to Labels, so boxes must keep the same order and length. The clear
  // brush then lets the chart show through behind the text.
  const std::vector<bool> kept = ThinLabels(boxes, Area);
  const TBrushStyle brush = Canvas.Brush().Style();
  Canvas.Brush().SetStyle(bsClear);
  for (std::size_t i = 0; i < Labels.size(); ++i) {
    if (kept[i]) Canvas.TextOut(Labels[i].Box.Left, Labels[i].Box.Top, Labels[i].Text);
  }
  Canvas.Brush().SetStyle(brush);
}

}  // namespace plume_paint
