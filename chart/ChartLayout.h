#pragma once
/// @file
/// What laying a chart out computes, as a value of its own: the areas, the axes with their
/// ticks and scales, the marker size, the bar geometry and the pixel position of every value.
/// TPlumeChart::Calculate keeps one as the control's current layout; exports compute their own
/// (TPlumeChart::ComputeLayout) and leave the control's alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/AxisScale.h"
#include "chart/PieGeometry.h"
#include "chart/ValueSummary.h"
#include "platform/base/Types.h"
#include "spline/BSplines.h"

/// One axis tick.
/// Labels are the tick values divided by the axis scale (TPlumeChart::AxisXScale,
/// TPlumeChart::AxisYScale), with at most two decimals.
struct TAxisInfo {
  double Value = 0.0;   ///< tick value in data units (not divided by the axis scale); in scaled X
                        ///< mode not filled in
  std::int32_t Px = 0;  ///< pixel column of the tick in client coordinates
  std::int32_t Py = 0;  ///< pixel row of the tick in client coordinates
  std::string Caption;  ///< the label drawn beside the tick
};

/// One point of a stacked area's outline in client pixels: its column and the rows of the
/// band's top and of its base there.
struct TAreaPixel {
  std::int32_t X = 0;     ///< the column
  std::int32_t Top = 0;   ///< the row of the band's top
  std::int32_t Base = 0;  ///< the row of what the band stands on
};

/// The part of a layout that belongs to one series, at the series' position in the chart.
struct TSeriesLayout {
  /// Distance from the top of the layout's LegendRect to the series' legend entry.
  std::int32_t LegendOffset = 0;
  /// {Px, Py} of the values the layout placed, in the order they were added; a value that is
  /// not plotted has {0, 0}. Values added after the layout have no entry.
  std::vector<TPoint> Pixels;
  /// The number of values the layout saw: Pixels holds as many entries, except for a line
  /// placed by columns (Reduced), which needs none. None on a plot below the chart
  /// (TChartLayout::PlotBelowChart).
  std::size_t ValueCount = 0;
  /// What a value's box follows from: the marker half size (lines and curves), or the bar's
  /// offset from its tick, its width and the zero line (bars).
  ///@{
  std::int32_t BoxOffset = 0;
  std::int32_t BoxWidth = 0;
  std::int32_t BoxZero = 0;
  ///@}
  /// The row each value's bar or area stands on, when it stands on another series' values
  /// (stacking); empty when the series stands on the zero line.
  std::vector<std::int32_t> Bases;
  /// A smooth series' curve through the pixel positions of its plotted values; empty for other
  /// kinds. The curve builds its vertices on its first evaluation, also while the layout is
  /// painted: a layout is painted by one thread at a time (the control's by the thread that
  /// uses the chart, a save's by the save).
  mutable TBSpline Spline;

  /// Values the layout has no place for although they are plotted (Y <= 0 on a logarithmic
  /// axis), by index; empty when there are none. Such a value has {0, 0} and is not drawn.
  std::vector<bool> LeftOut;

  /// A stacked area's outline: one list per run of values between gaps, left to right, with a
  /// point at every X of the areas it stacks with inside the run's range (two where the band
  /// steps); empty unless the series is an area of a stacking chart.
  std::vector<std::vector<TAreaPixel>> Outline;

  /// The values the layout placed: every value, unless the layout was made with
  /// TChartLayout::VisibleValuesOnly and the series is a line or scatter series whose X values
  /// ascend. Then only the values that can reach the plot are placed, and one more on each side,
  /// so that the lines into the plot from beyond it are drawn; the entries of Pixels outside
  /// [PlacedBegin, PlacedEnd) hold no position.
  ///@{
  std::size_t PlacedBegin = 0;
  std::size_t PlacedEnd = SIZE_MAX;
  ///@}

  /// A solid line without markers or with built-in ones (SeriesMarkers) in a layout made with
  /// TChartLayout::VisibleValuesOnly, whose X values ascend, is placed by pixel columns: of the
  /// values [PlacedBegin, PlacedEnd) none is placed on its own, only the points of the line that
  /// the column reduction of its pixel columns keeps, in drawing order, in Line; a line starts at
  /// each position of LineStarts (again after values that break it). Pixels then holds no position;
  /// a value's position is where a full layout places it. Drawn where repeats change nothing, these
  /// points give the pixels of the line through every value.
  ///@{
  bool Reduced = false;
  std::vector<TPoint> Line;
  std::vector<std::size_t> LineStarts;
  ///@}
  /// The markers of a line placed by columns that shows built-in markers: of the markers of
  /// the values [PlacedBegin, PlacedEnd) at one position only the last one, in the order of
  /// their values, as many as the distinct positions. Drawn where repeats change nothing, they
  /// give the pixels of every value's marker; positions so far beyond the plot that their
  /// marker cannot reach the series' clip are left out.
  std::vector<TPoint> Markers;
  /// The series' Y values by blocks, which placing by columns reads; a layout that the control
  /// keeps from one Calculate to the next keeps it while values are only added.
  plume::engine::TValueSummary Summary;

  /// Whether the layout placed the value at Index.
  bool Placed(std::size_t Index) const {
    return !Reduced && Index < Pixels.size() && Index >= PlacedBegin && Index < PlacedEnd &&
           !(Index < LeftOut.size() && LeftOut[Index]);
  }
  /// Whether values of the series were left unplaced for lying beyond the plot, or for a line
  /// placed by columns (Reduced).
  bool Partial() const { return Reduced || PlacedBegin > 0 || PlacedEnd < ValueCount; }
  /// Forgets what the layout placed, when the series' values have moved or gone: no value has
  /// a position until the next layout, which summarises the values anew.
  void Forget() {
    Pixels.clear();
    ValueCount = 0;
    Reduced = false;
    Line.clear();
    LineStarts.clear();
    Markers.clear();
    Summary.Clear();
  }
  /// The end of the values to visit of the first Count: min(Count, PlacedEnd).
  std::size_t PlacedEndOf(std::size_t Count) const { return Count < PlacedEnd ? Count : PlacedEnd; }
};

/// Everything one layout of a chart computed, in client pixels of a drawing surface of
/// ChartWidth x ChartHeight. A layout is a plain value: copying it copies the pixel positions
/// of every value.
struct TChartLayout {
  /// Whether the layout may leave the values unplaced that lie so far beyond the plot that
  /// they show nothing (TSeriesLayout::PlacedBegin): set for a layout drawn on a surface where
  /// what falls outside its clip leaves no trace, so that a view of a part of large data costs
  /// only that part. Drawing such a layout elsewhere places the rest first.
  bool VisibleValuesOnly = false;
  /// The size the layout was made for.
  ///@{
  std::int32_t ChartWidth = 0;
  std::int32_t ChartHeight = 0;
  ///@}
  /// The plot area (bounded by the axes), the legend box (empty without a legend) and the
  /// title's area (empty without a title).
  ///@{
  TRect PlotRect;
  TRect LegendRect;
  TRect TitleRect;
  ///@}
  /// How much of the title is laid out and drawn, in bytes of the title with its words longer
  /// than any line can show cut (WithShortWords): all of it (npos), or a prefix whose lines
  /// reach past everything the title's height can move or show (the rest is never seen).
  std::size_t TitleLength = std::string::npos;
  /// Whether the title reaches so far down that the plot's top lies at or below the chart's
  /// bottom edge, so that nothing of the plot can be seen: then neither Y axis has a scale or
  /// ticks, and no value is placed (so no value, value label, note or horizontal reference line
  /// is drawn). A title cut after the lines that can be seen reaches below the chart too.
  bool PlotBelowChart = false;
  /// Half the size of the value markers: 0.004 x the layout width, rounded, at least 1.
  std::int32_t MarkerSize = 0;
  /// The number of bar series, and the width of one X slot with bar series.
  ///@{
  std::int32_t BarCount = 0;
  std::int32_t BarSlotWidth = 0;
  ///@}
  /// The row of the Y value 0, or the plot's bottom edge when 0 is no tick.
  std::int32_t ZeroPos = 0;
  /// Whether the X axis has one tick per distinct X value (the chart's AxisXOnePerValue, on
  /// whenever a bar series exists).
  bool OnePerValue = false;
  /// The X ticks, left to right, and the Y ticks, bottom to top.
  ///@{
  std::vector<TAxisInfo> XAxis;
  std::vector<TAxisInfo> YAxis;
  ///@}
  /// The scaled X mapping: column = (X - XMin) x XFactor, rounded, + XOffset. Not written in
  /// one-per-value mode.
  ///@{
  double XMin = 0.0;
  double XFactor = 0.0;
  std::int32_t XOffset = 0;
  ///@}
  /// The Y mapping: row = YBase - (Y - YMin) x YFactor, rounded.
  ///@{
  double YMin = 0.0;
  double YFactor = 0.0;
  std::int32_t YBase = 0;
  ///@}
  /// The axes the chart's options for real data laid out (fixed ends, zero in range, round
  /// steps, time, category or logarithmic axes); not Valid where the axis is one of the
  /// specified scaled or one-per-value axes above.
  ///@{
  plume::TAxisScale XScale;
  plume::TAxisScale YScale;
  ///@}
  /// The second Y axis's ticks (bottom to top, Px on the plot's right edge) and scale; empty
  /// and not Valid while no series is drawn against it.
  ///@{
  std::vector<TAxisInfo> Y2Axis;
  plume::TAxisScale Y2Scale;
  ///@}
  /// The category slot of every value of every series on a category X axis (-1 for values not
  /// plotted), series by series; empty otherwise.
  std::vector<std::vector<std::int32_t>> Categories;
  /// The names of the category slots, in slot order (the labels may be shortened).
  std::vector<std::string> CategoryNames;
  /// Values left out because the logarithmic Y axis has no place for them (Y <= 0).
  std::int32_t LogOmitted = 0;
  /// One entry per series the layout saw, in the chart's order.
  std::vector<TSeriesLayout> Series;
  /// Bars narrower than a pixel, drawn one pixel wide.
  bool BarsTooNarrow = false;
  /// The position of the pie series a pie chart draws (no axes then), -1 for a chart with
  /// axes; the pie's circle and slices, and where each slice's legend entry starts below the
  /// top of LegendRect.
  std::int32_t Pie = -1;
  TPieLayout PieGeometry;                        ///< the pie's circle and slices
  std::vector<std::int32_t> SliceLegendOffsets;  ///< one per slice, from LegendRect's top
};
