#pragma once
// What a chart file describes, independent of where it was read from: the chart's settings
// (unset ones keep the chart's own defaults), its size and output, and its series.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/Annotations.h"
#include "chart/AxisScale.h"
#include "chart/LabelPlacement.h"
#include "chart/PlumeChart.h"
#include "chart/SeriesLook.h"
#include "chart/Stacking.h"
#include "platform/base/Types.h"
#include "platform/graphics/Font.h"

// Limits of the picture size, in pixels per side, and of the output scale.
inline constexpr std::int32_t MinChartSide = 8;
inline constexpr std::int32_t MaxChartSide = 8192;
inline constexpr double MinOutputScale = 0.25;
inline constexpr double MaxOutputScale = 8.0;

// The names of the marker shapes in chart files and options.
inline constexpr std::array<std::pair<std::string_view, TMarkerShape>, 6> MarkerNames = {
    {{"none", msNone},
     {"square", msSquare},
     {"circle", msCircle},
     {"triangle", msTriangle},
     {"diamond", msDiamond},
     {"cross", msCross}}};

struct TFontDescription {
  std::optional<std::string> Name;
  std::optional<std::int32_t> Size;    // points
  std::optional<std::int32_t> Height;  // pixels (negative: without internal leading)
  std::optional<TFontStyles> Style;
  std::optional<TColor> Color;
  std::optional<std::uint8_t> Charset;
};

struct TSeriesDescription {
  TSeriesKind Kind = skLine;
  std::optional<std::string> Caption;
  std::vector<std::pair<double, double>> Points;  // a missing Y is NaN
  // Either empty or one name per point.
  std::vector<std::string> Names;
  // Business-chart series settings.
  TSeriesStyle Style;
  std::optional<TValueLabelPosition> ValueLabels;
  std::optional<double> DonutHole;
  std::optional<bool> Smooth;  // an area's edge a smooth curve
  // The Y axis the series is drawn against.
  std::optional<plume::TSeriesAxis> Axis;
  // Whether the series is drawn (it keeps its legend entry and its part in the axes).
  std::optional<bool> Visible;
};

struct TChartDescription {
  std::int32_t Width = 800;
  std::int32_t Height = 600;
  double Scale = 1.0;
  bool Simplify = true;  // SVG and PDF: dense lines simplified within a tenth of a pixel
  std::string Output;    // batch jobs only
  std::optional<std::string> Title;
  std::optional<bool> ShowTitle;
  std::optional<bool> ShowLegend;
  std::optional<bool> ShowXGrid;
  std::optional<bool> ShowYGrid;
  std::optional<std::string> AxisXTitle;
  std::optional<std::string> AxisYTitle;
  std::optional<bool> AxisXOnePerValue;
  std::optional<float> AxisXScale;
  std::optional<float> AxisYScale;
  std::optional<bool> Monochrome;
  std::optional<TColor> Color;  // background
  TFontDescription TitleFont;
  // Axes for real data: ranges, steps, kinds, the second Y axis and the number format.
  std::optional<bool> AxisYIncludesZero;
  std::optional<double> AxisXMin;
  std::optional<double> AxisXMax;
  std::optional<double> AxisYMin;
  std::optional<double> AxisYMax;
  std::optional<bool> AxisRoundSteps;
  std::optional<plume::TAxisKind> AxisXKind;
  std::optional<std::string> AxisXTimeZone;
  std::optional<bool> AxisYLog;
  std::optional<std::string> AxisY2Title;
  std::optional<std::string> DecimalSeparator;
  std::optional<std::string> ThousandSeparator;
  std::vector<TSeriesDescription> Series;
  // Business-chart settings.
  std::optional<TStacking> Stacking;
  std::vector<TReferenceLine> ReferenceLines;
  std::vector<TChartNote> Notes;
  // The defaults of a chart tool (see ApplyToolDefaults) or, when true, the control's own.
  std::optional<bool> ControlDefaults;
  std::string XHeader;  // the caption of a data file's first column
};
