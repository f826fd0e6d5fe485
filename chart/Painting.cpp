// Painting of the whole chart from the layout of the last Calculate.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "chart/ColumnReduction.h"
#include "chart/LayoutSteps.h"
#include "chart/PaintInternal.h"
#include "chart/PlumeChart.h"
#include "chart/SeriesAppearance.h"
#include "chart/SeriesPainters.h"
#include "platform/base/PixelMath.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/LongWords.h"

using plume::gdi::ANTIALIASED_QUALITY;
using plume::gdi::CLIP_LH_ANGLES;
using plume::gdi::CreateFont;
using plume::gdi::DEFAULT_CHARSET;
using plume::gdi::DeleteObject;
using plume::gdi::DrawText;
using plume::gdi::DT_CENTER;
using plume::gdi::DT_VCENTER;
using plume::gdi::DT_WORDBREAK;
using plume::gdi::FW_BOLD;
using plume::gdi::FW_NORMAL;
using plume::gdi::HDC;
using plume::gdi::HFONT;
using plume::gdi::HGDIOBJ;
using plume::gdi::InflateRect;
using plume::gdi::OUT_TT_PRECIS;
using plume::gdi::SelectObject;
using plume::gdi::SetBkMode;
using plume::gdi::TextOut;
using plume::gdi::TRANSPARENT;
using plume_paint::Clamp32;

namespace {

using i64 = std::int64_t;

// Selects a temporary font into a device context and, however the drawing ends, selects the
// previous font back and deletes the temporary one.
class TTemporaryFont {
 public:
  TTemporaryFont(HDC dc, HFONT font) : Dc_(dc), Font_(font), Previous_(SelectObject(dc, font)) {}
  ~TTemporaryFont() {
    SelectObject(Dc_, Previous_);
    DeleteObject(Font_);
  }
  TTemporaryFont(const TTemporaryFont&) = delete;
  TTemporaryFont& operator=(const TTemporaryFont&) = delete;

 private:
  HDC Dc_;
  HFONT Font_;
  HGDIOBJ Previous_;
};

void Line(TCanvas& Canvas, std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
  Canvas.MoveTo(X1, Y1);
  Canvas.LineTo(X2, Y2);
}

void SetPen(TCanvas& Canvas, TColor color, std::int32_t width, TPenStyle style) {
  Canvas.Pen().SetColor(color);
  Canvas.Pen().SetWidth(width);
  Canvas.Pen().SetStyle(style);
}

// The canvas font becomes AxisFont in bold and no other style.
void SelectBoldFont(TCanvas& Canvas, const TFont& font) {
  Canvas.Font().Assign(font);
  Canvas.Font().SetStyle(TFontStyles{fsBold});
}

// The curve of a smooth series in a layout; it builds its vertices on first use.
TBSpline& Curve(const TSeriesLayout& layout) {
  return layout.Spline;
}

// Walks the plotted values of a series in step with the points of its spline (the spline holds
// one point per plotted value, in order) and tells whether values that are not plotted lie
// between point K and point K + 1. K may only grow from call to call.
class TGapCursor {
 public:
  TGapCursor(const TSeriesValues& values, const TSeriesLayout& placed)
      : Values_(values), Placed_(placed) {}

  bool GapAfter(std::int32_t K) {
    while (Point_ < K) Advance();
    return GapAfter_;
  }

 private:
  void Advance() {
    while (Next_ < Values_.size() && !OnCurve(Next_)) ++Next_;
    if (Next_ < Values_.size()) ++Next_;  // past the value of the next point
    ++Point_;
    std::size_t ahead = Next_;
    while (ahead < Values_.size() && !OnCurve(ahead)) ++ahead;
    // A gap only between two points: values after the last point break nothing.
    GapAfter_ = ahead > Next_ && ahead < Values_.size();
  }

  // The curve holds a point for each value that is plotted and placed.
  bool OnCurve(std::size_t i) const { return Values_.IsPlotted(i) && Placed_.Placed(i); }

  const TSeriesValues& Values_;
  const TSeriesLayout& Placed_;
  std::size_t Next_ = 0;
  std::int32_t Point_ = -1;
  bool GapAfter_ = false;
};

TPointF SplinePoint(const TBSpline& spline, std::int32_t K) {
  const TVertex v = spline.FGetPoint(K + 1);
  return TPointF{v.X, v.Y};
}

// The pieces of a curve: on a surface that keeps subpixel positions each piece is one
// polyline through the exact points, elsewhere MoveTo and LineTo of the points rounded.
class TCurvePieces {
 public:
  explicit TCurvePieces(TCanvas& canvas)
      : Canvas_(canvas), Exact_(canvas.Handle()->KeepsSubpixel()) {}
  ~TCurvePieces() { Flush(); }
  TCurvePieces(const TCurvePieces&) = delete;
  TCurvePieces& operator=(const TCurvePieces&) = delete;

  void MoveTo(TPointF p) {
    if (!Exact_) {
      Canvas_.MoveTo(RoundToInt(p.X), RoundToInt(p.Y));
      return;
    }
    Flush();
    Piece_.push_back(p);
  }
  void LineTo(TPointF p) {
    if (!Exact_) {
      Canvas_.LineTo(RoundToInt(p.X), RoundToInt(p.Y));
      return;
    }
    Piece_.push_back(p);
  }

 private:
  void Flush() {
    if (Piece_.size() >= 2) Canvas_.Handle()->PolylineF(Piece_);
    Piece_.clear();
  }
  TCanvas& Canvas_;
  bool Exact_;
  std::vector<TPointF> Piece_;
};

// Draws a smooth series' curve sampled as TBSpline::Draw samples it, but broken where the
// series holds values that are not plotted: the curve runs up to the point before such values
// and starts again at the point after them.
void DrawSplineWithGaps(TCanvas& Canvas, TBSpline& spline, const TSeriesValues& values,
                        const TSeriesLayout& placed) {
  const std::int32_t n = spline.NumberOfPoints();
  const std::int32_t lines = spline.NumberOfLines();
  const std::int32_t lastSegment = n - 2;
  TGapCursor gaps(values, placed);
  TCurvePieces pieces(Canvas);
  // The segment of the curve between point k and point k + 1 that holds parameter T.
  const auto segmentOf = [&](float T) {
    const long double s = (long double)T * (n - 1);
    return std::clamp<std::int32_t>(TruncToInt(s), 0, lastSegment);
  };
  bool down = false;
  std::int32_t previousSegment = 0;
  for (std::int32_t i = 0; i <= lines; ++i) {
    const auto T = float((long double)i / lines);
    const TVertex v = spline.CurvePoint(T);
    const TPointF p{v.X, v.Y};
    const std::int32_t segment = segmentOf(T);
    // The first and last broken segment the piece from the previous sample to this one meets.
    std::int32_t firstGap = -1, lastGap = -1;
    for (std::int32_t k = previousSegment; k <= segment; ++k) {
      if (!gaps.GapAfter(k)) continue;
      if (firstGap < 0) firstGap = k;
      lastGap = k;
    }
    previousSegment = segment;
    if (i == 0) {
      if (firstGap < 0) pieces.MoveTo(p);
      down = firstGap < 0;
    } else if (firstGap < 0) {
      if (down) {
        pieces.LineTo(p);
      } else {
        pieces.MoveTo(p);
        down = true;
      }
    } else {
      if (down) pieces.LineTo(SplinePoint(spline, firstGap));
      down = false;
      if (segment > lastGap) {  // this sample lies beyond the gap
        pieces.MoveTo(SplinePoint(spline, lastGap + 1));
        pieces.LineTo(p);
        down = true;
      }
    }
  }
}

// Marks a series' drawing, its legend symbol included, as one part named by its caption, for
// surfaces that keep the structure of a drawing (SVG); the others ignore it.
class TSeriesGroup {
 public:
  TSeriesGroup(TCanvas& canvas, const std::string& caption) : Dc_(*canvas.Handle()) {
    Dc_.BeginGroup(caption);
  }
  ~TSeriesGroup() { Dc_.EndGroup(); }
  TSeriesGroup(const TSeriesGroup&) = delete;
  TSeriesGroup& operator=(const TSeriesGroup&) = delete;

 private:
  TDeviceContext& Dc_;
};

// The area a series' drawing may cover: the plot rectangle (its frame lines included) widened
// by the markers' half size, so that markers centred on the frame stay whole.
TRect SeriesArea(const TRect& plot, std::int32_t markerSize) {
  const TRect p = NormalizedRect(plot);
  return TRect{Clamp32(i64(p.Left) - markerSize), Clamp32(i64(p.Top) - markerSize),
               Clamp32(i64(p.Right) + markerSize + 1), Clamp32(i64(p.Bottom) + markerSize + 1)};
}

// Whether drawing the series could put a pixel outside `area`: a bar that leaves it, a point
// whose marker (or line end) does, or a curve whose vertices do; the curve stays within the
// hull of its vertices.
bool ReachesOutside(const TPlumeSeries& series, const TSeriesLayout& placed, const TRect& area,
                    std::int32_t markerSize) {
  const i64 l = area.Left, t = area.Top, r = i64(area.Right) - 1, b = i64(area.Bottom) - 1;
  const bool bars = series.Kind() == skBar;
  const std::size_t count = std::min(series.Values().size(), placed.ValueCount);
  if (bars) {
    for (std::size_t i = 0; i < count; ++i) {
      const TPlumeSeries::TStoredValue& value = series.Stored(i);
      if (!TPlumeSeries::IsPlotted(value) || !placed.Placed(i)) continue;
      const TRect box = NormalizedRect(ValueBounds(placed, skBar, value, i));
      if (box.Left < l || box.Top < t || box.Right > r + 1 || box.Bottom > b + 1) return true;
    }
  } else if (placed.Reduced) {
    // The points of a line placed by columns hold the lowest and highest row of each column.
    for (const TPoint& p : placed.Line) {
      if (p.X - i64(markerSize) < l || p.X + i64(markerSize) > r || p.Y - i64(markerSize) < t ||
          p.Y + i64(markerSize) > b) {
        return true;
      }
    }
  } else {
    // The bounds of a chunk's plotted pixels against the area, chunk by chunk: a loop
    // without a branch a value where the layout placed every value.
    // Only the values a partial layout placed (TSeriesLayout::PlacedBegin).
    const bool allPlaced = placed.LeftOut.empty();
    const std::size_t end = placed.PlacedEndOf(count);
    for (std::size_t i = placed.PlacedBegin; i < end;) {
      const std::span<const TPlumeSeries::TStoredValue> chunk = series.ChunkFrom(i, end);
      const std::size_t n = chunk.size();
      const TPoint* at = placed.Pixels.data() + i;
      std::int32_t minX = std::numeric_limits<std::int32_t>::max(), maxX = 0;
      std::int32_t minY = minX, maxY = 0;
      bool any = false;
      for (std::size_t j = 0; j < n; ++j) {
        if (!TPlumeSeries::IsPlotted(chunk[j]) || !(allPlaced || placed.Placed(i + j))) continue;
        minX = std::min(minX, at[j].X);
        maxX = any ? std::max(maxX, at[j].X) : at[j].X;
        minY = std::min(minY, at[j].Y);
        maxY = any ? std::max(maxY, at[j].Y) : at[j].Y;
        any = true;
      }
      i += n;
      if (any && (minX - i64(markerSize) < l || maxX + i64(markerSize) > r ||
                  minY - i64(markerSize) < t || maxY + i64(markerSize) > b)) {
        return true;
      }
    }
  }
  if (series.Kind() != skSmooth || placed.Spline.NumberOfLines() <= 0) return false;
  TBSpline& spline = Curve(placed);
  // The curve stays within the hull of its vertices: when they all lie inside, so does it.
  bool hullInside = true;
  const std::int32_t last = spline.NumberOfVertices() + 1;
  for (std::int32_t i = 0; i <= last && hullInside; ++i) {
    const TVertex v = spline.FGetVertex(i);
    hullInside = v.X >= l && v.X <= r && v.Y >= t && v.Y <= b;  // false for NaN
  }
  if (hullInside) return false;
  // An interpolating curve's vertices swing wider than the curve: the samples the drawing
  // takes (TBSpline::Draw) decide.
  const std::int32_t lines = spline.NumberOfLines();
  for (std::int32_t i = 0; i <= lines; ++i) {
    const TVertex v = spline.CurvePoint(float((long double)i / lines));
    const i64 x = RoundToInt(v.X), y = RoundToInt(v.Y);
    if (x < l || x > r || y < t || y > b) return true;
  }
  return false;
}

// Limits the drawing to a rectangle from construction until End or destruction, when asked to.
class TSeriesClip {
 public:
  TSeriesClip(TCanvas& canvas, const TRect& area, bool needed)
      : Dc_(needed ? canvas.Handle() : nullptr) {
    if (Dc_ != nullptr) Dc_->BeginClip(area);
  }
  ~TSeriesClip() { End(); }
  TSeriesClip(const TSeriesClip&) = delete;
  TSeriesClip& operator=(const TSeriesClip&) = delete;
  void End() {
    if (Dc_ != nullptr) Dc_->EndClip();
    Dc_ = nullptr;
  }

 private:
  HDC Dc_;
};

// A line drawn where repeats change nothing, with a solid pen: each pixel column's run of
// values is reduced to the four that draw its pixels (chart/ColumnReduction.h), so that dense
// data costs a comparison a value and a few line steps a column.
class TReducedLine {
 public:
  explicit TReducedLine(TDeviceContext& dc) : Dc_(dc), Reducer_(Points_) {
    Points_.reserve(kBatch + 4);
  }
  void Add(TPoint p) {
    Reducer_.Add(p);
    if (Points_.size() >= kBatch) Draw();
  }
  // The line breaks here and starts again at the next point.
  void Break() {
    Reducer_.Finish();
    Draw();
    LineStarts_ = true;
  }

 private:
  static constexpr std::size_t kBatch = 4096;
  void Draw() {
    for (const TPoint& p : Points_) {
      if (LineStarts_) {
        Dc_.MoveTo(p.X, p.Y);
        LineStarts_ = false;
      } else {
        Dc_.LineTo(p.X, p.Y);
      }
    }
    Points_.clear();
  }

  TDeviceContext& Dc_;
  std::vector<TPoint> Points_;
  plume::engine::TColumnReducer Reducer_;
  bool LineStarts_ = true;
};

// The markers of a series where drawing the same again changes nothing: a built-in marker
// covers exactly the pixels of every marker drawn before it at the same position (same shape,
// size, pen and brush), so of the markers at one position only the last is drawn, and the
// markers drawn keep their order. Positions are told apart on a bitmap of `area`, the part of
// the surface the series may reach when it is clipped; markers elsewhere are all drawn. False
// (nothing drawn) when the bitmap would be too large.
bool DrawLastMarkers(TDeviceContext& dc, TMarkerProc marker, const TPlumeSeries& series,
                     const TSeriesLayout& placed, std::size_t count, const TRect& area,
                     std::int32_t markerSize) {
  const TPoint* pixels = placed.Pixels.data();
  const i64 left = area.Left, top = area.Top;
  const i64 width = i64(area.Right) - left, height = i64(area.Bottom) - top;
  constexpr i64 kMaxPositions = i64(1) << 26;
  if (width <= 0 || height <= 0 || width > kMaxPositions / height) return false;
  const std::size_t begin = placed.PlacedBegin, end = placed.PlacedEndOf(count);
  std::vector<std::uint64_t> drawn((count + 63) / 64);
  if (i64(end - begin) * 64 < width * height) {
    // Few values for the plot's positions: sorting them by position is cheaper than a bitmap
    // of every position. The last value at each position is drawn.
    std::vector<std::pair<std::uint64_t, std::size_t>> at;  // position, value
    for (std::size_t i = begin; i < end; ++i) {
      if (!TPlumeSeries::IsPlotted(series.Stored(i)) || !placed.Placed(i)) continue;
      const TPoint p = pixels[i];
      const i64 x = i64(p.X) - left, y = i64(p.Y) - top;
      if (x >= 0 && x < width && y >= 0 && y < height)
        at.emplace_back(std::uint64_t(y * width + x), i);
      else
        drawn[i >> 6] |= std::uint64_t(1) << (i & 63);  // outside: nothing covers it
    }
    std::sort(at.begin(), at.end());
    for (std::size_t k = 0; k < at.size(); ++k) {
      if (k + 1 < at.size() && at[k + 1].first == at[k].first) continue;
      drawn[at[k].second >> 6] |= std::uint64_t(1) << (at[k].second & 63);
    }
  } else {
    std::vector<std::uint64_t> taken(std::size_t((width * height + 63) / 64));
    for (std::size_t i = end; i-- > begin;) {
      if (!TPlumeSeries::IsPlotted(series.Stored(i)) || !placed.Placed(i)) continue;
      const TPoint p = pixels[i];
      const i64 x = i64(p.X) - left, y = i64(p.Y) - top;
      if (x >= 0 && x < width && y >= 0 && y < height) {
        const std::size_t at = std::size_t(y * width + x);
        const std::uint64_t bit = std::uint64_t(1) << (at & 63);
        if (taken[at >> 6] & bit) continue;  // a later marker covers this one
        taken[at >> 6] |= bit;
      }
      drawn[i >> 6] |= std::uint64_t(1) << (i & 63);
    }
  }
  for (std::size_t word = 0; word < drawn.size(); ++word) {
    for (std::uint64_t bits = drawn[word]; bits != 0; bits &= bits - 1) {
      const TPoint p = pixels[word * 64 + std::size_t(std::countr_zero(bits))];
      DrawSeriesMarker(dc, marker, p.X, p.Y, markerSize);
    }
  }
  return true;
}

bool HasUnplottedValues(const TSeriesValues& values, const TSeriesLayout& placed) {
  if (!placed.LeftOut.empty()) return true;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!values.IsPlotted(i)) return true;
  }
  return false;
}

}  // namespace

void DrawRotatedText(TCanvas& Canvas, std::int32_t X, std::int32_t Y, const std::string& Text,
                     std::int32_t Angle) {
  if (Text.empty()) return;
  HDC dc = Canvas.Handle();
  SetBkMode(dc, TRANSPARENT);
  const TFont& font = Canvas.Font();
  const TFontStyles style = font.Style();
  HFONT rotated = CreateFont(font.Height(), 0, Clamp32(i64(Angle) * 10), 0,
                             style.Contains(fsBold) ? FW_BOLD : FW_NORMAL,
                             style.Contains(fsItalic) ? 1 : 0, style.Contains(fsUnderline) ? 1 : 0,
                             style.Contains(fsStrikeOut) ? 1 : 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                             CLIP_LH_ANGLES, ANTIALIASED_QUALITY, 4, font.Name());
  TTemporaryFont selected(dc, rotated);
  TextOut(dc, X, Y, Text);
}

namespace {

// The painting of one layout of a chart on one canvas: it reads the chart and the layout and
// writes only to the canvas.
class TChartPainter {
 public:
  TChartPainter(const TPlumeChart& chart, const TChartLayout& layout, TCanvas& canvas)
      : Chart_(chart), Layout_(layout), Canvas_(canvas) {}

  void Chart();
  void Legend();
  void Title();
  void XAxis();
  void YAxis();
  void Y2Axis();
  void AllSeries();
  void Series(std::int32_t Index, bool AreaEdge = false);
  // Business charts.
  void Pie();
  void AreaLegendSymbol(std::int32_t Index);
  std::vector<plume_paint::TAreaPoint> AreaPoints(const TPlumeSeries& series,
                                                  const TSeriesLayout& placed,
                                                  std::size_t count) const;
  void ReferenceMarks(bool Bands);
  void ValueLabels();
  void Notes();

 private:
  // What stays of a hidden series: its legend symbol, grey.
  void HiddenLegendSymbol(std::int32_t Index);
  // The column of the X value X: a scaled axis maps it, a one-per-value axis places it
  // between the columns of the ticks around it.
  std::int32_t ColumnOf(double X) const;
  std::int32_t RowOf(double Y) const;
  // The series' part of the layout; a series added after the layout has none and draws no
  // value.
  const TSeriesLayout& Placed(std::int32_t Index) const {
    static const TSeriesLayout kNotPlaced;
    const auto i = std::size_t(Index);
    return i < Layout_.Series.size() ? Layout_.Series[i] : kNotPlaced;
  }

  const TPlumeChart& Chart_;
  const TChartLayout& Layout_;
  TCanvas& Canvas_;
};

void TChartPainter::Chart() {
  TCanvas& Canvas = Canvas_;
  Canvas.Pen().SetColor(clBlack);
  Canvas.Pen().SetWidth(1);
  // A plain brush: no fill pattern of an earlier drawing on this canvas may reach the ground.
  Canvas.Brush().SetBitmap(nullptr);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(Chart_.Color());
  Canvas.FillRect(TRect{0, 0, Layout_.ChartWidth, Layout_.ChartHeight});
  if (Chart_.ShowLegend() && !Chart_.SeriesList().empty()) Legend();
  if (Chart_.ShowTitle() && !Chart_.Title().empty()) Title();
  if (Layout_.Pie >= 0) {  // a pie chart: the pie instead of axes and series
    Pie();
    return;
  }
  XAxis();
  YAxis();
  if (Layout_.Y2Scale.Valid) Y2Axis();
  ReferenceMarks(true);  // bands behind the series, lines over them
  AllSeries();
  ReferenceMarks(false);
  ValueLabels();
  Notes();
}

void TChartPainter::Legend() {
  TCanvas& Canvas = Canvas_;
  const TRect& legend = Layout_.LegendRect;
  const i64 L = legend.Left, T = legend.Top, R = legend.Right, B = legend.Bottom;
  Canvas.Pen().SetWidth(1);
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Font().Assign(Chart_.AxisFont());
  const i64 h = Canvas.TextHeight("Ag");
  const i64 d = (20 - h) / 2;

  // Shadow, 3 pixels wide, right of and below the frame, shifted 3 pixels down and right.
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(clBlack);
  Canvas.FillRect(TRect{Clamp32(R), Clamp32(T + 3), Clamp32(R + 3), Clamp32(B + 3)});
  Canvas.FillRect(TRect{Clamp32(L + 3), Clamp32(B), Clamp32(R + 3), Clamp32(B + 3)});

  // Frame without fill; the captions too are drawn without background.
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Rectangle(legend);

  const std::int32_t x = Clamp32(L + 32);
  TStringList lines;
  // One entry per series, or per slice of a pie chart.
  const std::vector<std::string> captions = plume::chart::detail::LegendCaptions(Chart_, Layout_);
  for (std::size_t s = 0; s < captions.size(); ++s) {
    const i64 top = T + plume::chart::detail::LegendOffsetOf(Layout_, s);
    // Entries and lines below the largest surface can never be seen: they are not drawn.
    if (top >= MaxSurfaceSide) break;
    lines.SetText(Trim(captions[s]));
    i64 y = top;
    for (std::int32_t i = 0; i < lines.Count() && y + d < MaxSurfaceSide; ++i) {
      Canvas.TextOut(x, Clamp32(y + d), Trim(lines.Strings(i)));
      y += h;
    }
  }
}

void TChartPainter::Title() {
  Canvas_.Brush().SetStyle(bsClear);
  Canvas_.Font().Assign(Chart_.TitleFont());
  TRect r = Layout_.TitleRect;
  // TitleLength counts in the title with its overlong words cut, as the layout read it.
  std::string shortened;
  DrawText(Canvas_.Handle(),
           WithShortWords(Chart_.Title(), shortened).substr(0, Layout_.TitleLength), r,
           DT_WORDBREAK | DT_VCENTER | DT_CENTER);
}

void TChartPainter::XAxis() {
  TCanvas& Canvas = Canvas_;
  const TRect& plot = Layout_.PlotRect;
  const i64 L = plot.Left, T = plot.Top, R = plot.Right, B = plot.Bottom;
  SetPen(Canvas, clBlack, 3, psSolid);
  Line(Canvas, plot.Left, plot.Bottom, plot.Right, plot.Bottom);

  const std::string& title = Chart_.AxisXTitle();
  SelectBoldFont(Canvas, Chart_.AxisFont());
  const i64 tw = Canvas.TextWidth(title);
  const i64 hb = Canvas.TextHeight("Ag");
  Canvas.TextOut(Clamp32(L + (R - L - tw) / 2), Clamp32(B + 14 + hb), title);

  Canvas.Font().Assign(Chart_.AxisFont());
  SetPen(Canvas, clBlack, 1, psSolid);
  // A label is drawn only when its left edge lies strictly right of the end of the label drawn
  // before it, so that no two labels touch; the first label must start right of column 0.
  i64 last = 0;
  const std::int32_t labelTop = Clamp32(B + 4);
  const std::vector<TAxisInfo>& ticks = Layout_.XAxis;
  for (const TAxisInfo& tick : ticks) {
    // A label's left edge is never right of its tick, so a tick at or left of the end of the
    // previous label needs no measuring: its label is skipped either way.
    if (tick.Px > last) {
      const i64 w = Canvas.TextWidth(tick.Caption);
      const i64 lx = tick.Px - w / 2;
      if (last < lx) {
        Canvas.TextOut(Clamp32(lx), labelTop, tick.Caption);
        last = lx + w;
      }
    }
    Line(Canvas, tick.Px, tick.Py, tick.Px, Clamp32(i64(tick.Py) + 2));
  }

  if (Chart_.ShowXGrid()) {
    Canvas.Pen().SetStyle(psDot);
    Canvas.Pen().SetColor(clGray);
    // Inner ticks only: the first and the last lie on the frame.
    for (std::size_t i = 1; i + 1 < ticks.size(); ++i) {
      Line(Canvas, ticks[i].Px, ticks[i].Py, ticks[i].Px, Clamp32(T));
    }
    Canvas.Pen().SetColor(clBlack);
  }
}

void TChartPainter::YAxis() {
  TCanvas& Canvas = Canvas_;
  const TRect& plot = Layout_.PlotRect;
  const i64 L = plot.Left, T = plot.Top, R = plot.Right, B = plot.Bottom;
  SetPen(Canvas, clBlack, 3, psSolid);
  Line(Canvas, plot.Left, plot.Top, plot.Left, plot.Bottom);

  const std::string& title = Chart_.AxisYTitle();
  SelectBoldFont(Canvas, Chart_.AxisFont());
  const i64 tw = Canvas.TextWidth(title);
  DrawRotatedText(Canvas, 20, Clamp32(B - (B - T - tw) / 2), title, 90);

  Canvas.Font().Assign(Chart_.AxisFont());
  SetPen(Canvas, clBlack, 1, psSolid);
  // Every label is drawn, right-aligned 4 pixels left of the axis and centred on its tick.
  const std::vector<TAxisInfo>& ticks = Layout_.YAxis;
  for (const TAxisInfo& tick : ticks) {
    const i64 w = Canvas.TextWidth(tick.Caption);
    const i64 th = Canvas.TextHeight(tick.Caption);
    Canvas.TextOut(Clamp32(L - 4 - w), Clamp32(tick.Py - th / 2), tick.Caption);
    Line(Canvas, Clamp32(i64(tick.Px) - 2), tick.Py, tick.Px, tick.Py);
  }

  if (Chart_.ShowYGrid()) {
    // Inner ticks only; the line at the value 0 is the solid black zero line.
    for (std::size_t i = 1; i + 1 < ticks.size(); ++i) {
      const TAxisInfo& tick = ticks[i];
      if (tick.Value == 0.0) {
        Canvas.Pen().SetStyle(psSolid);
        Canvas.Pen().SetColor(clBlack);
      } else {
        Canvas.Pen().SetStyle(psDot);
        Canvas.Pen().SetColor(clGray);
      }
      Line(Canvas, tick.Px, tick.Py, Clamp32(R), tick.Py);
    }
    Canvas.Pen().SetColor(clBlack);
  }
}

// The second Y axis on the plot's right edge: labels left-aligned 4 pixels right of it, its
// title turned like the Y axis's beyond them, grid lines when asked.
void TChartPainter::Y2Axis() {
  TCanvas& Canvas = Canvas_;
  const TRect& plot = Layout_.PlotRect;
  const i64 L = plot.Left, T = plot.Top, R = plot.Right, B = plot.Bottom;
  SetPen(Canvas, clBlack, 3, psSolid);
  Line(Canvas, plot.Right, plot.Top, plot.Right, plot.Bottom);

  Canvas.Font().Assign(Chart_.AxisFont());
  SetPen(Canvas, clBlack, 1, psSolid);
  const std::vector<TAxisInfo>& ticks = Layout_.Y2Axis;
  i64 widest = 0;
  for (const TAxisInfo& tick : ticks) {
    const i64 w = Canvas.TextWidth(tick.Caption);
    const i64 th = Canvas.TextHeight(tick.Caption);
    widest = std::max(widest, w);
    Canvas.TextOut(Clamp32(R + 4), Clamp32(tick.Py - th / 2), tick.Caption);
    Line(Canvas, tick.Px, tick.Py, Clamp32(i64(tick.Px) + 2), tick.Py);
  }

  const std::string& title = Chart_.AxisY2Title();
  SelectBoldFont(Canvas, Chart_.AxisFont());
  const i64 tw = Canvas.TextWidth(title);
  DrawRotatedText(Canvas, Clamp32(R + 4 + widest + 10), Clamp32(B - (B - T - tw) / 2), title, 90);

  if (Chart_.ShowY2Grid()) {
    Canvas.Pen().SetStyle(psDot);
    Canvas.Pen().SetColor(clGray);
    for (std::size_t i = 1; i + 1 < ticks.size(); ++i) {
      Line(Canvas, Clamp32(L), ticks[i].Py, ticks[i].Px, ticks[i].Py);
    }
    Canvas.Pen().SetColor(clBlack);
    Canvas.Pen().SetStyle(psSolid);
  }
}

void TChartPainter::AllSeries() {
  TCanvas& Canvas = Canvas_;
  const TRect& plot = Layout_.PlotRect;
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetWidth(1);
  // The top and right edges of the frame; the left and bottom ones are the axes.
  Canvas.MoveTo(plot.Left, plot.Top);
  Canvas.LineTo(plot.Right, plot.Top);
  Canvas.LineTo(plot.Right, plot.Bottom);

  // Areas first, then bars, so that lines, curves and markers always lie on top of them.
  const auto& seriesList = Chart_.SeriesList();
  const auto count = std::int32_t(seriesList.size());
  for (std::int32_t i = 0; i < count; ++i) {
    if (seriesList[std::size_t(i)]->Kind() == skArea) Series(i);
  }
  // The edges of stacked areas after all fills, so that no fill covers the edge below it.
  for (std::int32_t i = 0; i < count; ++i) {
    if (seriesList[std::size_t(i)]->Kind() == skArea) Series(i, true);
  }
  for (std::int32_t i = 0; i < count; ++i) {
    if (seriesList[std::size_t(i)]->Kind() == skBar) Series(i);
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const TSeriesKind kind = seriesList[std::size_t(i)]->Kind();
    if (kind != skBar && kind != skArea) Series(i);
  }
}

void TChartPainter::Series(std::int32_t Index, bool AreaEdge) {
  TCanvas& Canvas = Canvas_;
  const TPlumeSeries& series = *Chart_.GetSeries(Index);
  const TSeriesLayout& placed = Placed(Index);
  const TSeriesKind kind = series.Kind();
  if (!series.Visible()) {
    if (!AreaEdge) HiddenLegendSymbol(Index);
    return;
  }
  const bool filled = kind == skBar || kind == skArea;
  const TMarkerProc palette = ApplySeriesStyleTo(Chart_, Canvas, Index, filled);
  if (kind != skBar && kind != skLine && kind != skSmooth && kind != skArea && kind != skScatter) {
    return;  // nothing to draw
  }
  // The series' own choices over the palette; a series without them keeps the canvas as the
  // palette set it.
  const TSeriesStyle& own = series.Style();
  const TResolvedSeriesStyle look =
      ResolveSeriesStyle(own, Index, Chart_.Monochrome(), Layout_.MarkerSize);
  if (own.Color && !Chart_.Monochrome()) {
    Canvas.Pen().SetColor(look.Color);
    if (filled) Canvas.Brush().SetColor(look.Color);
  }
  if (kind == skArea && !Chart_.Monochrome())
    Canvas.Brush().SetColor(plume_paint::Tint(look.Color));
  Canvas.Pen().SetWidth(look.LineWidth);
  if (kind != skBar) Canvas.Pen().SetStyle(look.LineStyle);
  // Areas show markers only where the series asks for them.
  const TMarkerProc marker = own.Marker ? look.Marker : (kind == skArea ? nullptr : palette);
  const TSeriesGroup group(Canvas, series.Caption());
  const TSeriesValues values = series.Values();
  // Only the values the layout placed are drawn; a value added after it waits for the next.
  const std::size_t count = std::min(values.size(), placed.ValueCount);
  // A partial layout placed only the values that can reach the plot (TSeriesLayout::PlacedBegin).
  const std::size_t end = placed.PlacedEndOf(count);
  const std::int32_t markerSize = look.MarkerSize;
  // Values beyond the axes are cut off at the plot's edge. Only a series that reaches beyond
  // it is clipped, so every other one is recorded exactly as before.
  const TRect area = SeriesArea(Layout_.PlotRect, markerSize);
  // A smooth area's curve may swing beyond its values: it is always clipped.
  const bool smoothArea = kind == skArea && series.Smooth();
  TSeriesClip clip(Canvas, area, smoothArea || ReachesOutside(series, placed, area, markerSize));

  // The loops over the values draw straight on the device context, which Handle() gives with
  // the canvas's pen and brush selected: nothing changes them while a loop runs, so this is
  // what drawing each value through the canvas would do, without its check per call. Where the
  // surface says that drawing the same again changes nothing, dense data draws less for the
  // same pixels: a solid line only the four values of each pixel column that draw it
  // (TReducedLine), built-in markers only the last one at each position (DrawLastMarkers), and
  // otherwise no line step that stays on its pixel and no marker drawn again where the one
  // before it was drawn.
  TDeviceContext& dc = *Canvas.Handle();
  const bool skipRepeats = dc.RepeatsChangeNothing();
  const TPoint* pixels = placed.Pixels.data();
  if (kind == skBar) {
    for (std::size_t i = 0; i < count; ++i) {
      const TPlumeSeries::TStoredValue& value = series.Stored(i);
      if (TPlumeSeries::IsPlotted(value) && placed.Placed(i)) {
        dc.Rectangle(ValueBounds(placed, skBar, value, i));
      }
    }
  } else {
    if (kind == skArea) {
      const std::vector<plume_paint::TAreaPoint> points = AreaPoints(series, placed, count);
      if (!AreaEdge) {
        plume_paint::FillArea(Canvas, points, series.Smooth());
        clip.End();
        if (Chart_.ShowLegend()) AreaLegendSymbol(Index);
        return;
      }
      plume_paint::DrawAreaEdge(Canvas, points, series.Smooth());
      // Markers on an area are white inside, as on a line.
      Canvas.Brush().SetBitmap(nullptr);
      Canvas.Brush().SetColor(clWhite);
    } else if (kind == skScatter) {
      // Markers alone.
    } else if (kind == skLine && placed.Reduced) {
      // The layout placed the points of the reduction (PaintWhole draws such a layout only
      // where repeats change nothing).
      std::size_t start = 0;
      for (std::size_t k = 0; k < placed.Line.size(); ++k) {
        const TPoint p = placed.Line[k];
        if (start < placed.LineStarts.size() && placed.LineStarts[start] == k) {
          ++start;
          dc.MoveTo(p.X, p.Y);
        } else {
          dc.LineTo(p.X, p.Y);
        }
      }
    } else if (kind == skLine && skipRepeats && Canvas.Pen().Style() == psSolid) {
      TReducedLine line(dc);
      // Where the layout placed every value, the loop asks only whether each can be plotted.
      const bool allPlaced = placed.LeftOut.empty() && placed.Pixels.size() >= count;
      for (std::size_t i = placed.PlacedBegin; i < end;) {
        const std::span<const TPlumeSeries::TStoredValue> chunk = series.ChunkFrom(i, end);
        const std::size_t n = chunk.size();
        const TPoint* at = pixels + i;
        for (std::size_t j = 0; j < n; ++j) {
          if (TPlumeSeries::IsPlotted(chunk[j]) && (allPlaced || placed.Placed(i + j))) {
            line.Add(at[j]);
          } else {
            line.Break();
          }
        }
        i += n;
      }
      line.Break();
    } else if (kind == skLine) {
      // The line breaks at a value that cannot be drawn and starts again after it.
      bool joined = false;
      TPoint at{};  // the pen's position while joined
      for (std::size_t i = placed.PlacedBegin; i < end;) {
        for (const TPlumeSeries::TStoredValue& value : series.ChunkFrom(i, end)) {
          const TPoint p = pixels[i++];
          if (!TPlumeSeries::IsPlotted(value) || !placed.Placed(i - 1)) {
            joined = false;
          } else if (joined) {
            if (skipRepeats && p == at) continue;
            dc.LineTo(p.X, p.Y);
            at = p;
          } else {
            at = p;
            dc.MoveTo(p.X, p.Y);
            joined = true;
          }
        }
      }
    } else {
      TBSpline& spline = Curve(placed);
      if (spline.NumberOfPoints() >= 2 && spline.NumberOfLines() > 0 &&
          HasUnplottedValues(values, placed)) {
        DrawSplineWithGaps(Canvas, spline, values, placed);
      } else {
        spline.Draw(Canvas);
      }
    }
    // Markers on top of the line or curve, white inside.
    const bool builtIn =
        std::find(SeriesMarkers.begin(), SeriesMarkers.end(), marker) != SeriesMarkers.end();
    if (series.ShowMarkers() && marker != nullptr && placed.Reduced) {
      // The layout found the markers that draw the pixels of every value's marker.
      for (const TPoint& p : placed.Markers) {
        if (!DrawSeriesMarker(dc, marker, p.X, p.Y, markerSize))
          marker(Canvas, p.X, p.Y, markerSize);
      }
    } else if (series.ShowMarkers() && marker != nullptr &&
               !(skipRepeats && builtIn &&
                 DrawLastMarkers(*Canvas.Handle(), marker, series, placed, count, area,
                                 markerSize))) {
      TDeviceContext& markers = *Canvas.Handle();
      bool drawn = false;  // the last value drew one of the series markers at `at`
      TPoint at{};
      for (std::size_t i = placed.PlacedBegin; i < end;) {
        for (const TPlumeSeries::TStoredValue& value : series.ChunkFrom(i, end)) {
          const TPoint p = pixels[i++];
          if (!TPlumeSeries::IsPlotted(value) || !placed.Placed(i - 1)) continue;
          if (skipRepeats && drawn && p == at) continue;
          drawn = DrawSeriesMarker(markers, marker, p.X, p.Y, markerSize);
          at = p;
          if (!drawn) marker(Canvas, p.X, p.Y, markerSize);
        }
      }
    }
  }
  clip.End();

  if (!Chart_.ShowLegend()) return;
  const i64 L = Layout_.LegendRect.Left;
  const i64 e = i64(Layout_.LegendRect.Top) + placed.LegendOffset;
  if (kind == skBar) {
    TRect box{Clamp32(L + 10), Clamp32(e), Clamp32(L + 30), Clamp32(e + 20)};
    InflateRect(box, -2, -2);
    Canvas.Rectangle(box);
  } else if (kind == skArea) {
    // Drawn with the fill.
  } else {
    if (kind != skScatter) {
      Line(Canvas, Clamp32(L + 10), Clamp32(e + 10), Clamp32(L + 30), Clamp32(e + 10));
    }
    if (series.ShowMarkers() && marker != nullptr) {
      // A marker size of the series' own stays within its 20-pixel entry.
      const std::int32_t size = own.MarkerSize ? std::min(markerSize, 9) : markerSize;
      marker(Canvas, Clamp32(L + 20), Clamp32(e + 10), size);
    }
  }
}

void TChartPainter::HiddenLegendSymbol(std::int32_t Index) {
  if (!Chart_.ShowLegend()) return;
  TCanvas& Canvas = Canvas_;
  const TSeriesKind kind = Chart_.GetSeries(Index)->Kind();
  Canvas.Pen().SetColor(clGray);
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetWidth(1);
  const i64 L = Layout_.LegendRect.Left;
  const i64 e = i64(Layout_.LegendRect.Top) + Placed(Index).LegendOffset;
  if (kind == skBar || kind == skArea) {
    Canvas.Brush().SetBitmap(nullptr);
    Canvas.Brush().SetStyle(bsClear);
    TRect box{Clamp32(L + 10), Clamp32(e), Clamp32(L + 30), Clamp32(e + 20)};
    InflateRect(box, -2, -2);
    Canvas.Rectangle(box);
  } else {
    Line(Canvas, Clamp32(L + 10), Clamp32(e + 10), Clamp32(L + 30), Clamp32(e + 10));
  }
}

// --- Business charts ------------------------------------------------------------------------

std::int32_t TChartPainter::RowOf(double Y) const {
  std::int32_t column = 0, row = 0;
  plume::chart::detail::ChartToClient(Layout_, 0.0, Y, column, row);
  return row;
}

std::int32_t TChartPainter::ColumnOf(double X) const {
  if (!Layout_.OnePerValue) {
    std::int32_t column = 0, row = 0;
    plume::chart::detail::ChartToClient(Layout_, X, 0.0, column, row);
    return column;
  }
  const std::vector<TAxisInfo>& ticks = Layout_.XAxis;
  if (ticks.empty()) return Layout_.PlotRect.Left;
  const auto after = std::lower_bound(ticks.begin(), ticks.end(), X,
                                      [](const TAxisInfo& t, double v) { return t.Value < v; });
  if (after == ticks.begin()) return after->Px;
  if (after == ticks.end()) return ticks.back().Px;
  if (after->Value == X) return after->Px;
  const TAxisInfo& before = *std::prev(after);
  const long double t =
      ((long double)X - before.Value) / ((long double)after->Value - before.Value);
  return RoundToInt(before.Px + t * ((long double)after->Px - before.Px));
}

// The points an area is drawn through: a stacked area's outline, runs parted by a gap, or
// every value the layout placed, on the row its band stands on.
std::vector<plume_paint::TAreaPoint> TChartPainter::AreaPoints(const TPlumeSeries& series,
                                                               const TSeriesLayout& placed,
                                                               std::size_t count) const {
  std::vector<plume_paint::TAreaPoint> points;
  if (Chart_.Stacking() != stNone) {
    for (const std::vector<TAreaPixel>& run : placed.Outline) {
      if (!points.empty()) points.push_back({});
      for (const TAreaPixel& p : run) points.push_back({p.X, p.Top, p.Base, true});
    }
    return points;
  }
  points.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const TPoint p = placed.Pixels[i];
    const std::int32_t base = i < placed.Bases.size() ? placed.Bases[i] : Layout_.ZeroPos;
    // A value the axis has no place for (at or below 0 on a logarithmic axis) is a gap.
    points[i] = {p.X, p.Y, base, TPlumeSeries::IsPlotted(series.Stored(i)) && placed.Placed(i)};
  }
  return points;
}

// The area's fill, framed in its colour, in the series' legend entry.
void TChartPainter::AreaLegendSymbol(std::int32_t Index) {
  TCanvas& Canvas = Canvas_;
  const i64 L = Layout_.LegendRect.Left;
  const i64 e = i64(Layout_.LegendRect.Top) + Placed(Index).LegendOffset;
  const TPenStyle style = Canvas.Pen().Style();
  const std::int32_t width = Canvas.Pen().Width();
  Canvas.Pen().SetStyle(psSolid);
  Canvas.Pen().SetWidth(1);
  TRect box{Clamp32(L + 10), Clamp32(e), Clamp32(L + 30), Clamp32(e + 20)};
  InflateRect(box, -2, -2);
  Canvas.Rectangle(box);
  Canvas.Pen().SetStyle(style);
  Canvas.Pen().SetWidth(width);
}

void TChartPainter::Pie() {
  TCanvas& Canvas = Canvas_;
  // The pie series may have been deleted since the layout (while updates are suspended).
  if (std::size_t(Layout_.Pie) >= Chart_.SeriesList().size()) return;
  const TPlumeSeries& series = *Chart_.SeriesList()[std::size_t(Layout_.Pie)];
  // Slice k in the colour or pattern of position k, parted by white lines in colour.
  const auto style = [&](TCanvas& canvas, std::size_t k) {
    ApplySeriesStyleTo(Chart_, canvas, std::int32_t(k), true);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetStyle(psSolid);
    if (!Chart_.Monochrome()) canvas.Pen().SetColor(clWhite);
  };
  Canvas.Font().Assign(Chart_.AxisFont());
  plume_paint::DrawPie(Canvas, Layout_.PieGeometry, style, series.ValueLabels() != vlNone);
  if (!Chart_.ShowLegend()) return;
  const i64 L = Layout_.LegendRect.Left;
  for (std::size_t k = 0; k < Layout_.PieGeometry.Slices.size(); ++k) {
    const i64 e = i64(Layout_.LegendRect.Top) + plume::chart::detail::LegendOffsetOf(Layout_, k);
    ApplySeriesStyleTo(Chart_, Canvas, std::int32_t(k), true);
    TRect box{Clamp32(L + 12), Clamp32(e + 2), Clamp32(L + 28), Clamp32(e + 18)};
    Canvas.Rectangle(box);
  }
}

void TChartPainter::ReferenceMarks(bool Bands) {
  const auto& marks = Chart_.ReferenceLines();
  if (marks.empty()) return;
  TCanvas& Canvas = Canvas_;
  Canvas.Font().Assign(Chart_.AxisFont());
  Canvas.Brush().SetBitmap(nullptr);
  Canvas.Brush().SetStyle(bsSolid);
  for (const TReferenceLine& mark : marks) {
    if (std::isfinite(mark.Until) != Bands) continue;
    const bool horizontal = mark.Orientation == roHorizontal;
    if (horizontal ? Layout_.YFactor == 0.0 : Layout_.XAxis.empty()) continue;  // no scale
    const auto at = [&](double v) { return horizontal ? RowOf(v) : ColumnOf(v); };
    const TColor colour = mark.Color.value_or(RGB(96, 96, 96));
    SetPen(Canvas, colour, 1, psDash);
    Canvas.Brush().SetColor(plume_paint::Tint(plume_paint::Tint(colour)));
    std::optional<std::int32_t> until;
    if (std::isfinite(mark.Until)) until = at(mark.Until);
    if (!std::isfinite(mark.Value)) continue;
    plume_paint::DrawReferenceMark(Canvas, Layout_.PlotRect, horizontal, at(mark.Value), until,
                                   mark.Caption);
  }
  SetPen(Canvas, clBlack, 1, psSolid);
}

void TChartPainter::ValueLabels() {
  TCanvas& Canvas = Canvas_;
  std::vector<plume_paint::TPlacedLabel> labels;
  const auto& seriesList = Chart_.SeriesList();
  bool fontSet = false;
  for (std::size_t s = 0; s < seriesList.size(); ++s) {
    const TPlumeSeries& series = *seriesList[s];
    if (series.ValueLabels() == vlNone || series.Kind() == skPie) continue;
    if (!fontSet) {
      Canvas.Font().Assign(Chart_.AxisFont());
      fontSet = true;
    }
    const TSeriesLayout& placed = Placed(std::int32_t(s));
    const std::size_t count = std::min(series.Values().size(), placed.Pixels.size());
    const std::int32_t markerSize = placed.BoxOffset;
    for (std::size_t i = 0; i < count; ++i) {
      const TPlumeSeries::TStoredValue& v = series.Stored(i);
      if (!TPlumeSeries::IsPlotted(v)) continue;
      // As the Y axis writes its numbers.
      std::string text = Chart_.FormatAxisValue(
          static_cast<double>(static_cast<long double>(v.Y) / Chart_.AxisYScale()));
      const TSize size = Canvas.TextExtent(text);
      const TRect box =
          series.Kind() == skBar
              ? PlaceBarLabel(ValueBounds(placed, skBar, v, i), v.Y < 0, size, series.ValueLabels())
              : PlacePointLabel(placed.Pixels[i], markerSize, size);
      labels.push_back({std::move(text), box});
    }
  }
  if (labels.empty()) return;
  Canvas.Font().SetColor(clBlack);
  plume_paint::DrawLabels(Canvas, labels, Layout_.PlotRect);
}

void TChartPainter::Notes() {
  const auto& notes = Chart_.Notes();
  if (notes.empty() || Layout_.YFactor == 0.0 || Layout_.XAxis.empty()) return;
  TCanvas& Canvas = Canvas_;
  Canvas.Font().Assign(Chart_.AxisFont());
  SetPen(Canvas, clBlack, 1, psSolid);
  for (const TChartNote& note : notes) {
    if (!std::isfinite(note.X) || !std::isfinite(note.Y)) continue;
    plume_paint::DrawNote(Canvas, TPoint{ColumnOf(note.X), RowOf(note.Y)}, note.Text, note.Arrow);
  }
}

}  // namespace

namespace {

// A layout that left the values far beyond the plot unplaced is drawn as it is on a surface
// that keeps only pixels; anywhere else (a metafile, a vector document) every value is drawn,
// as always, from a copy with the rest placed.
template <class TPaint>
void PaintWhole(const TPlumeChart& chart, const TChartLayout& layout, TCanvas& canvas,
                TPaint&& paint) {
  const bool partial = std::any_of(layout.Series.begin(), layout.Series.end(),
                                   [](const TSeriesLayout& s) { return s.Partial(); });
  // A line placed by columns draws the pixels of every value where repeats change nothing.
  const bool reduced = std::any_of(layout.Series.begin(), layout.Series.end(),
                                   [](const TSeriesLayout& s) { return s.Reduced; });
  const TDeviceContext& dc = *canvas.Handle();
  if (!partial || (dc.KeepsPixelsOnly() && (!reduced || dc.RepeatsChangeNothing()))) {
    paint(layout);
    return;
  }
  TChartLayout whole = layout;
  plume::chart::detail::PlaceEveryValue(chart, whole);
  paint(whole);
}

}  // namespace

void TPlumeChart::DrawChart(TCanvas& Canvas) const {
  DrawLayout(Canvas, Layout_);
}

void TPlumeChart::DrawLayout(TCanvas& Canvas, const TChartLayout& Layout) const {
  PaintWhole(*this, Layout, Canvas,
             [&](const TChartLayout& whole) { TChartPainter(*this, whole, Canvas).Chart(); });
}

void TPlumeChart::DrawLegend(TCanvas& Canvas) const {
  TChartPainter(*this, Layout_, Canvas).Legend();
}

void TPlumeChart::DrawTitle(TCanvas& Canvas) const {
  TChartPainter(*this, Layout_, Canvas).Title();
}

void TPlumeChart::DrawXAxis(TCanvas& Canvas) const {
  TChartPainter(*this, Layout_, Canvas).XAxis();
}

void TPlumeChart::DrawYAxis(TCanvas& Canvas) const {
  TChartPainter(*this, Layout_, Canvas).YAxis();
}

void TPlumeChart::DrawAllSeries(TCanvas& Canvas) const {
  PaintWhole(*this, Layout_, Canvas,
             [&](const TChartLayout& whole) { TChartPainter(*this, whole, Canvas).AllSeries(); });
}

void TPlumeChart::DrawSeries(TCanvas& Canvas, std::int32_t Index) const {
  PaintWhole(*this, Layout_, Canvas,
             [&](const TChartLayout& whole) { TChartPainter(*this, whole, Canvas).Series(Index); });
}
