// The layout pass: title, plot area, the reserves for axis labels and titles, marker size,
// legend box and entries, with the axis scaling and the value geometry in between.

#include <algorithm>
#include <cstdint>
#include <string>

#include "chart/EngineMath.h"
#include "chart/PlumeChart.h"
#include "platform/base/PixelMath.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Gdi.h"

using plume::engine::SatAdd;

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

}  // namespace

void TPlumeChart::Calculate(std::int32_t Width, std::int32_t Height) {
  ++CalculateRuns_;
  // Text is measured on the control's own canvas, which needs the control's window.
  TCanvas& canvas = Canvas();
  const bool titleShown = ShowTitle_ && !Title_.empty();

  // No surface is larger: the layout of a larger size would only cost time and memory.
  Width = std::min(Width, MaxSurfaceSide);
  Height = std::min(Height, MaxSurfaceSide);

  // The title is drawn wrapped to the width of the plot, which is known only once the Y labels
  // and the legend have their room; its height decides the plot's top, and so the Y labels.
  // It is measured first at the full width between the margins, then again at the width it is
  // drawn at; while that needs more lines, the areas are laid out anew with the taller title,
  // so that every word of it shows. The height only grows, so this ends; a layout whose title
  // fits at once is laid out a single time.
  std::int32_t titleHeight = -1;  // not measured yet
  for (std::int32_t pass = 0;; ++pass) {
    LayOutAreas(Width, Height, titleShown, titleHeight);
    if (!titleShown || pass == kMaxTitlePasses) break;
    canvas.Font().Assign(*TitleFont_);
    TRect drawn{TitleRect_.Left, TitleRect_.Top, TitleRect_.Right, TitleRect_.Top};
    DrawText(canvas.Handle(), Title_, drawn, DT_CALCRECT | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
    const std::int64_t needed = std::int64_t(drawn.Bottom) - drawn.Top;
    if (needed <= std::int64_t(TitleRect_.Bottom) - TitleRect_.Top) break;
    titleHeight = plume::engine::Saturate(needed);
  }
  canvas.Font().Assign(*AxisFont_);
  CalculateXAxis();
  CalculateSeries();
}

// Steps up to the X axis: margins, title, the reserves below and left of the plot with the Y
// axis, and the legend. A titleHeight of -1 measures the title at the full width.
void TPlumeChart::LayOutAreas(std::int32_t Width, std::int32_t Height, bool titleShown,
                              std::int32_t titleHeight) {
  TCanvas& canvas = Canvas();
  ClearAxes();
  ChartWidth_ = Width;
  ChartHeight_ = Height;
  PlotRect_ = TRect{0, 0, ChartWidth_, Height};
  MarkerSize_ = std::max(1, RoundToInt(static_cast<long double>(ChartWidth_) * kMarkerFactor));
  PlotRect_ = TRect{kOuterMargin, kOuterMargin, SatAdd(ChartWidth_, -kOuterMargin),
                    SatAdd(Height, -kOuterMargin)};

  if (titleShown) {
    canvas.Font().Assign(*TitleFont_);
    // Only the top and the width count for the measurement. The bottom starts on the top, so
    // that a chart lower than its margins (a plot bottom above its top) cannot turn the
    // rectangle over and move the title's top away from the top margin.
    TitleRect_ = TRect{PlotRect_.Left, PlotRect_.Top, PlotRect_.Right, PlotRect_.Top};
    if (titleHeight < 0) {
      DrawText(canvas.Handle(), Title_, TitleRect_,
               DT_CALCRECT | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
    } else {
      TitleRect_.Bottom = SatAdd(TitleRect_.Top, titleHeight);
    }
    PlotRect_.Top = SatAdd(TitleRect_.Bottom, kTitleGap);
  } else {
    TitleRect_ = TRect{};
  }

  canvas.Font().Assign(*AxisFont_);
  const std::int32_t lineHeight = canvas.TextHeight("Ag");
  PlotRect_.Bottom =
      SatAdd(PlotRect_.Bottom, -(2 * std::int64_t(lineHeight) + kBottomReserveExtra));

  CalculateYAxis();
  std::int32_t widestLabel = 0;
  for (const TAxisInfo& tick : YAxis_) {
    widestLabel = std::max(widestLabel, canvas.TextWidth(tick.Caption));
  }
  PlotRect_.Left = SatAdd(PlotRect_.Left, std::int64_t(lineHeight) + kYTitleGap +
                                              std::int64_t(widestLabel) + kYLabelGap);
  TitleRect_.Left = PlotRect_.Left;
  PlaceYAxis();

  if (ShowLegend_ && !SeriesList_.empty()) {
    canvas.Font().Assign(*AxisFont_);
    const std::int64_t legendLine = canvas.TextHeight("Ag");
    std::int64_t y = kLegendInnerMargin;
    std::int64_t widest = 0;
    for (std::size_t i = 0; i < SeriesList_.size(); ++i) {
      TPlumeSeries& series = *SeriesList_[i];
      series.LegendOffset_ = plume::engine::Saturate(y);
      CaptionLines_->SetText(Trim(series.Caption()));
      // Only lines that start on some surface are measured: the rest can never be seen.
      for (std::int32_t line = 0;
           line < CaptionLines_->Count() && y + line * legendLine < MaxSurfaceSide; ++line) {
        widest =
            std::max<std::int64_t>(widest, canvas.TextWidth(Trim(CaptionLines_->Strings(line))));
      }
      y += std::max<std::int64_t>(kLegendEntryMinHeight, CaptionLines_->Count() * legendLine);
      if (i + 1 < SeriesList_.size()) y += kLegendEntryGap;
    }
    widest += kLegendExtraWidth;
    y += kLegendInnerMargin;
    LegendRect_ = TRect{SatAdd(PlotRect_.Right, -widest), PlotRect_.Top, PlotRect_.Right,
                        SatAdd(PlotRect_.Top, y)};
    PlotRect_.Right = SatAdd(LegendRect_.Left, -kLegendGap);
  } else {
    LegendRect_ = TRect{};
  }

  if (titleShown) TitleRect_.Right = PlotRect_.Right;
}
