// The layout pass: title, plot area, the reserves for axis labels and titles, marker size,
// legend box and entries, with the axis scaling and the value geometry in between.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "chart/EngineMath.h"
#include "chart/LayoutSteps.h"
#include "chart/PlumeChart.h"
#include "platform/base/PixelMath.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/LongWords.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/graphics/TextBounds.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/WindowBackend.h"

using plume::engine::SatAdd;
using plume::gdi::DrawText;
using plume::gdi::DT_CALCRECT;
using plume::gdi::DT_CENTER;
using plume::gdi::DT_VCENTER;
using plume::gdi::DT_WORDBREAK;
namespace detail = plume::chart::detail;

namespace {

constexpr std::int32_t kOuterMargin = 20;
// Half size of a marker per pixel of chart width; held as the nearest extended value, which
// lies just below 0.004 (so a width of 875 gives 3, not 4).
constexpr long double kMarkerFactor = 0.004L;
constexpr std::int32_t kTitleGap = 10;
constexpr std::int32_t kBottomReserveExtra = 14;  // under the plot: 2 text lines + 14
constexpr std::int32_t kYTitleGap = 10;           // left of the plot: line + 10 + labels + 4
constexpr std::int32_t kYLabelGap = 4;
constexpr std::int32_t kLegendInnerMargin = 10;
constexpr std::int32_t kLegendEntryMinHeight = 20;
constexpr std::int32_t kLegendEntryGap = 2;
constexpr std::int32_t kLegendExtraWidth = 42;
constexpr std::int32_t kLegendGap = 20;
// Layouts with a title taller than first measured, at most; only titles whose line count
// changes the width they are drawn at again and again need more than one.
constexpr std::int32_t kMaxTitlePasses = 8;
// Room beyond the rows the title must reach, for glyphs and thick lines that overhang.
constexpr std::int64_t kTitleReachMargin = 256;

// The row that a title's lines must reach before the rest of the title cannot matter. A title
// that deep puts the plot's top below the chart, where the plot has no Y scale on either axis,
// whatever the axes' kind, so no value, tick, note or horizontal line follows the plot's top.
// What still does is pushed below the chart too: the legend, which starts there, and what is
// centred between the plot's bottom (2 axis text lines + 34 pixels above the chart's bottom
// edge) and its top, which a thing of extent e there needs e + 2 lines + 34 pixels deeper than
// the chart's height: the Y axis title, however long, a pie, as high as the plot's width lets
// it be, and the captions of vertical reference lines, which end near the plot's top while they
// are longer than the plot is high. Only lines above this row are placed and drawn.
std::int64_t NeededTitleReach(const TPlumeChart& chart, TCanvas& canvas, std::int32_t Width,
                              std::int32_t Height) {
  canvas.Font().Assign(chart.AxisFont());
  const std::int64_t lineHeight = canvas.TextHeight("Ag");
  std::int64_t centred = chart.PieSeries() != nullptr ? Width : 0;
  for (const TReferenceLine& mark : chart.ReferenceLines()) {
    if (mark.Orientation == roVertical) {
      centred = std::max<std::int64_t>(centred, canvas.TextWidth(mark.Caption));
    }
  }
  canvas.Font().SetStyle(TFontStyles{fsBold});  // as the axis title is drawn
  centred = std::max<std::int64_t>(centred, canvas.TextWidth(chart.AxisYTitle()));
  return 2 * std::int64_t(Height) + 2 * lineHeight + kBottomReserveExtra + kOuterMargin + centred +
         kTitleReachMargin;
}

// The part of the title `text` laid out for a title rectangle whose top and width are those of
// `title`, in the title font selected on `canvas`: the lines down to the row `reach`, and the
// text of the word after them.
std::string_view PlacedTitle(std::string_view text, TCanvas& canvas, const TRect& title,
                             std::int64_t reach) {
  if (reach == std::numeric_limits<std::int64_t>::max()) return text;
  const std::int64_t lineHeight = std::max(1, canvas.TextHeight("Ag"));
  const std::int64_t lines = (reach - title.Top) / lineHeight + 1;
  return text.substr(0, WrappedPrefixLength(*canvas.Handle(), text,
                                            std::int64_t(title.Right) - title.Left, lines));
}

}  // namespace

void TPlumeChart::Calculate(std::int32_t Width, std::int32_t Height) {
  // A layout for another size than the window's: a drawing still waiting draws the window's.
  if (Width != ClientWidth() || Height != ClientHeight()) KeepWaitingLayout();
  ++CalculateRuns_;
  ++LayoutGeneration_;
  // Text is measured for the control's window, which must exist (and so have a parent), but
  // needs none of its pixels: text has the same extent on every surface, so it is measured on
  // one without pixels, and a layout for a size that is never drawn costs no memory.
  HandleNeeded();
  // Where the window shows pixels only, values far beyond the plot need no place.
  Layout_.VisibleValuesOnly = Window().KeepsPixelsOnly();
  TRasterSurface measure(0, 0);
  TCanvas canvas(&measure);
  detail::LayOut(*this, canvas, Width, Height, Layout_);
  // Bars need value slots: the mode is forced without a change notification.
  if (!SeriesList_.empty() && Layout_.BarCount > 0) AxisXOnePerValue_ = true;
}

TChartLayout TPlumeChart::ComputeLayout(TCanvas& Measure, std::int32_t Width,
                                        std::int32_t Height) const {
  TChartLayout layout;
  detail::LayOut(*this, Measure, Width, Height, layout);
  return layout;
}

namespace {

// Steps up to the X axis: margins, title, the reserves below and left of the plot with the Y
// axis, and the legend. A titleHeight of -1 measures the title `titleText` at the full width.
void LayOutAreas(const TPlumeChart& chart, TCanvas& canvas, std::int32_t Width, std::int32_t Height,
                 bool titleShown, std::string_view titleText, std::int32_t titleHeight,
                 std::int64_t titleReach, TChartLayout& layout) {
  detail::ClearAxes(layout);
  layout.ChartWidth = Width;
  layout.ChartHeight = Height;
  layout.MarkerSize =
      std::max(1, RoundToInt(static_cast<long double>(layout.ChartWidth) * kMarkerFactor));
  TRect& plot = layout.PlotRect;
  plot = TRect{kOuterMargin, kOuterMargin, SatAdd(layout.ChartWidth, -kOuterMargin),
               SatAdd(Height, -kOuterMargin)};

  if (titleShown) {
    canvas.Font().Assign(chart.TitleFont());
    // Only the top and the width count for the measurement. The bottom starts on the top, so
    // that a chart lower than its margins (a plot bottom above its top) cannot turn the
    // rectangle over and move the title's top away from the top margin.
    layout.TitleRect = TRect{plot.Left, plot.Top, plot.Right, plot.Top};
    if (titleHeight < 0) {
      DrawText(canvas.Handle(), PlacedTitle(titleText, canvas, layout.TitleRect, titleReach),
               layout.TitleRect, DT_CALCRECT | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
    } else {
      layout.TitleRect.Bottom = SatAdd(layout.TitleRect.Top, titleHeight);
    }
    plot.Top = SatAdd(layout.TitleRect.Bottom, kTitleGap);
  } else {
    layout.TitleRect = TRect{};
  }
  layout.PlotBelowChart = titleShown && plot.Top >= Height;

  canvas.Font().Assign(chart.AxisFont());
  const std::int32_t lineHeight = canvas.TextHeight("Ag");
  plot.Bottom = SatAdd(plot.Bottom, -(2 * std::int64_t(lineHeight) + kBottomReserveExtra));

  if (layout.Pie < 0) detail::CalculateYAxis(chart, layout);  // a pie chart has no axes
  std::int32_t widestLabel = 0;
  for (const TAxisInfo& tick : layout.YAxis) {
    widestLabel = std::max(widestLabel, canvas.TextWidth(tick.Caption));
  }
  plot.Left = SatAdd(
      plot.Left, std::int64_t(lineHeight) + kYTitleGap + std::int64_t(widestLabel) + kYLabelGap);
  layout.TitleRect.Left = plot.Left;
  detail::PlaceYAxis(layout);

  const auto& seriesList = chart.SeriesList();
  layout.Series.resize(seriesList.size());
  if (chart.ShowLegend() && !seriesList.empty()) {
    canvas.Font().Assign(chart.AxisFont());
    const std::int64_t legendLine = canvas.TextHeight("Ag");
    std::int64_t y = kLegendInnerMargin;
    std::int64_t widest = 0;
    TStringList lines;
    // One entry per series, or per slice of a pie chart.
    const std::vector<std::string> captions = detail::LegendCaptions(chart, layout);
    for (std::size_t i = 0; i < captions.size(); ++i) {
      detail::SetLegendOffset(layout, i, plume::engine::Saturate(y));
      lines.SetText(Trim(captions[i]));
      // Only lines that start on some surface are measured: the rest can never be seen.
      for (std::int32_t line = 0; line < lines.Count() && y + line * legendLine < MaxSurfaceSide;
           ++line) {
        widest = std::max<std::int64_t>(widest, canvas.TextWidth(Trim(lines.Strings(line))));
      }
      y += std::max<std::int64_t>(kLegendEntryMinHeight, lines.Count() * legendLine);
      if (i + 1 < captions.size()) y += kLegendEntryGap;
    }
    widest += kLegendExtraWidth;
    y += kLegendInnerMargin;
    layout.LegendRect =
        TRect{SatAdd(plot.Right, -widest), plot.Top, plot.Right, SatAdd(plot.Top, y)};
    plot.Right = SatAdd(layout.LegendRect.Left, -kLegendGap);
  } else {
    layout.LegendRect = TRect{};
  }

  // The second Y axis between the plot and the legend: its labels, then its title.
  detail::CalculateY2Axis(chart, layout);
  if (layout.Y2Scale.Valid) {
    canvas.Font().Assign(chart.AxisFont());
    std::int32_t widest = 0;
    for (const TAxisInfo& tick : layout.Y2Axis) {
      widest = std::max(widest, canvas.TextWidth(tick.Caption));
    }
    plot.Right = SatAdd(
        plot.Right, -(std::int64_t(lineHeight) + kYTitleGap + std::int64_t(widest) + kYLabelGap));
    detail::PlaceY2Axis(layout);
  }

  if (titleShown) layout.TitleRect.Right = plot.Right;
}

}  // namespace

void plume::chart::detail::LayOut(const TPlumeChart& Chart, TCanvas& Measure, std::int32_t Width,
                                  std::int32_t Height, TChartLayout& Layout) {
  LayOut(Chart, Measure, Width, Height, Layout, 0);
}

void plume::chart::detail::LayOut(const TPlumeChart& Chart, TCanvas& Measure, std::int32_t Width,
                                  std::int32_t Height, TChartLayout& Layout,
                                  std::int64_t TitleReach) {
  const bool titleShown = Chart.ShowTitle() && !Chart.Title().empty();
  // The fonts the layout and the drawing measure with, asked for at once: fontconfig finds
  // them together instead of one after the other at each first text.
  TLogFont bold = Chart.AxisFont().LogFont();
  bold.Weight = plume::gdi::FW_BOLD;  // axis titles and the legend
  const TLogFont fonts[] = {Chart.AxisFont().LogFont(), bold, Chart.TitleFont().LogFont()};
  PrepareFonts(std::span<const TLogFont>(fonts, titleShown ? 3 : 2));

  // No surface is larger: the layout of a larger size would only cost time and memory.
  Width = std::min(Width, MaxSurfaceSide);
  Height = std::min(Height, MaxSurfaceSide);
  Layout.OnePerValue = Chart.AxisXOnePerValue();
  // A pie chart draws its pie series instead of axes; which values get slices is known before
  // the plot is, so the legend can list them.
  const TPlumeSeries* pie = Chart.PieSeries();
  Layout.Pie = pie != nullptr ? std::int32_t(pie->Position()) : -1;
  Layout.PieGeometry = TPieLayout{};
  Layout.SliceLegendOffsets.clear();
  detail::LayOutPie(Chart, Layout);

  // The title is drawn wrapped to the width of the plot, which is known only once the Y labels
  // and the legend have their room; its height decides the plot's top, and so the Y labels.
  // It is measured first at the full width between the margins, then again at the width it is
  // drawn at; while that needs more lines, the areas are laid out anew with the taller title,
  // so that every word of it shows. The height only grows, so this ends; a layout whose title
  // fits at once is laid out a single time.
  // Read once: the title with words longer than any line can show cut to what can (TitleLength
  // counts in it).
  std::string shortened;
  const std::string_view titleText = WithShortWords(Chart.Title(), shortened);
  std::int32_t titleHeight = -1;  // not measured yet
  const std::int64_t titleReach =
      titleShown ? std::max(TitleReach, NeededTitleReach(Chart, Measure, Width, Height)) : 0;
  Layout.TitleLength = std::string::npos;
  for (std::int32_t pass = 0;; ++pass) {
    LayOutAreas(Chart, Measure, Width, Height, titleShown, titleText, titleHeight, titleReach,
                Layout);
    if (!titleShown) break;
    Measure.Font().Assign(Chart.TitleFont());
    const TRect& title = Layout.TitleRect;
    const std::string_view placed = PlacedTitle(titleText, Measure, title, titleReach);
    Layout.TitleLength = placed.size() == titleText.size() ? std::string::npos : placed.size();
    if (pass == kMaxTitlePasses) break;
    TRect drawn{title.Left, title.Top, title.Right, title.Top};
    DrawText(Measure.Handle(), placed, drawn, DT_CALCRECT | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
    const std::int64_t needed = std::int64_t(drawn.Bottom) - drawn.Top;
    if (needed <= std::int64_t(title.Bottom) - title.Top) break;
    titleHeight = plume::engine::Saturate(needed);
  }
  Measure.Font().Assign(Chart.AxisFont());
  if (Layout.Pie < 0) {
    CalculateXAxis(Chart, Layout, [&Measure](const std::string& text) {
      return std::int64_t(Measure.TextWidth(text));
    });
  }
  CalculateSeries(Chart, Layout);
  detail::LayOutPie(Chart, Layout);
}
