#pragma once
// Drawing of the business-chart marks on a canvas from pixel geometry alone: filled areas,
// pie slices, reference lines and bands, notes and value labels. The chart's painting gives
// them the positions of its layout and the pen and brush of the series.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/LabelPlacement.h"
#include "chart/PieGeometry.h"
#include "platform/base/Types.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceContext.h"

namespace plume_paint {

/// One value of an area: its column, the row of the area's top and of its base; Drawn false
/// for a gap, which splits the area.
struct TAreaPoint {
  std::int32_t X = 0;
  std::int32_t Top = 0;
  std::int32_t Base = 0;
  bool Drawn = false;
};

/// The polygons an area is filled through: one per run of two or more drawn values in a row,
/// the tops left to right and the bases back.
std::vector<std::vector<TPoint>> AreaPolygons(std::span<const TAreaPoint> Points);

/// The edges of one run of a smooth area, as the curve is drawn: the samples of the
/// interpolating B-spline through the run's tops (20 per value, as a smooth series is drawn)
/// and, left to right as well, the base under each sample: the samples of the curve through
/// the run's bases, or a straight line where every base is on one row. Where two points of a
/// run share a column (a stacked band steps there) the curves have a corner.
struct TSmoothRun {
  std::vector<TPointF> Top;
  std::vector<TPointF> Base;
};
/// The smooth edges of every run of two or more drawn values.
std::vector<TSmoothRun> SmoothRuns(std::span<const TAreaPoint> Points);

/// Fills the area's polygons with the canvas brush, without outline; with Smooth, under the
/// curves of SmoothRuns, through their samples rounded to pixels.
void FillArea(TCanvas& Canvas, std::span<const TAreaPoint> Points, bool Smooth = false);
/// Draws the area's top edge in the canvas pen, each run of values as one line; with Smooth,
/// each run's curve, as TBSpline::Draw draws one (exact samples on surfaces that keep
/// subpixel positions, rounded ones elsewhere).
void DrawAreaEdge(TCanvas& Canvas, std::span<const TAreaPoint> Points, bool Smooth = false);
/// FillArea, then DrawAreaEdge.
void DrawArea(TCanvas& Canvas, std::span<const TAreaPoint> Points, bool Smooth = false);

/// Halfway between Color and white: the fill of areas and bands in colour, so that the grid
/// and the edge stay visible.
TColor Tint(TColor Color);

/// A reference line across Plot at row (horizontal) or column (vertical) At in the canvas pen,
/// or, with Until, a band between At and Until filled with the canvas brush; the caption in
/// the canvas font just inside the plot at the line's end: above the right end of a horizontal
/// one, and beside the top of a vertical one, turned by 90 degrees to read upwards along it.
/// Parts outside the plot are not drawn.
void DrawReferenceMark(TCanvas& Canvas, const TRect& Plot, bool Horizontal, std::int32_t At,
                       std::optional<std::int32_t> Until, const std::string& Caption);

/// A note at point At: the text centred just above the point, or, with Arrow, standing off
/// above and to the right with a line and an arrow head from it to the point, in the canvas
/// pen and font.
void DrawNote(TCanvas& Canvas, TPoint At, const std::string& Text, bool Arrow);

/// The arrow head of a line from From to To: a filled triangle of the given length at To.
std::vector<TPoint> ArrowHead(TPoint From, TPoint To, std::int32_t Length);

/// Draws the slices of Pie, each after Style(Canvas, k) has put the pen and brush of slice k
/// (its position among the slices) on the canvas, then, with Labels, every slice's percentage
/// centred on its label point on a white ground, left out where it would overlap another.
void DrawPie(TCanvas& Canvas, const TPieLayout& Pie,
             const std::function<void(TCanvas&, std::size_t)>& Style, bool Labels);

/// A label to draw: its text and its box.
struct TPlacedLabel {
  std::string Text;
  TRect Box;
};

/// Draws the labels that ThinLabels keeps inside Area, in the canvas font, without background.
void DrawLabels(TCanvas& Canvas, std::span<const TPlacedLabel> Labels, const TRect& Area);

}  // namespace plume_paint
