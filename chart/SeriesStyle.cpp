// Series colours, point markers and the style a series is drawn in.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "chart/PaintInternal.h"
#include "chart/PatternsInternal.h"
#include "chart/PlumeChart.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Resources.h"

using plume_paint::Clamp32;
using plume_paint::TableSlot;

const std::array<TColor, 14> SeriesColors = {
    clRed,   clBlue,   clGreen, clFuchsia, clNavy, clMaroon, clBlack,
    clOlive, clPurple, clTeal,  clGray,    clLime, clYellow, clAqua,
};

const std::array<TMarkerProc, 5> SeriesMarkers = {
    DrawSquareMarker,       DrawCircleMarker,  DrawTriangleUpMarker,
    DrawTriangleDownMarker, DrawDiamondMarker,
};

namespace {

// The corners of a marker box: centre minus and plus the half size, saturated.
struct TMarkerBox {
  std::int32_t Left, Top, Right, Bottom;
};

TMarkerBox MarkerBox(std::int32_t X, std::int32_t Y, std::int32_t Size) {
  return {Clamp32(std::int64_t(X) - Size), Clamp32(std::int64_t(Y) - Size),
          Clamp32(std::int64_t(X) + Size), Clamp32(std::int64_t(Y) + Size)};
}

}  // namespace

bool DrawSeriesMarker(TDeviceContext& dc, TMarkerProc proc, std::int32_t X, std::int32_t Y,
                      std::int32_t Size) {
  const TMarkerBox b = MarkerBox(X, Y, Size);
  if (proc == DrawSquareMarker) {
    dc.Rectangle(TRect{b.Left, b.Top, b.Right, b.Bottom});
  } else if (proc == DrawCircleMarker) {
    dc.Ellipse(TRect{b.Left, b.Top, b.Right, b.Bottom});
  } else if (proc == DrawTriangleUpMarker) {
    const std::array<TPoint, 3> points = {{{X, b.Top}, {b.Right, b.Bottom}, {b.Left, b.Bottom}}};
    dc.Polygon(points);
  } else if (proc == DrawTriangleDownMarker) {
    const std::array<TPoint, 3> points = {{{b.Right, b.Top}, {b.Left, b.Top}, {X, b.Bottom}}};
    dc.Polygon(points);
  } else if (proc == DrawDiamondMarker) {
    const std::array<TPoint, 4> points = {{{X, b.Top}, {b.Right, Y}, {X, b.Bottom}, {b.Left, Y}}};
    dc.Polygon(points);
  } else {
    return false;
  }
  return true;
}

// Handle() selects objects for the canvas's pen and brush, as every drawing call of the canvas
// does before it draws.
void DrawSquareMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size) {
  DrawSeriesMarker(*Canvas.Handle(), DrawSquareMarker, X, Y, Size);
}

void DrawCircleMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size) {
  DrawSeriesMarker(*Canvas.Handle(), DrawCircleMarker, X, Y, Size);
}

void DrawTriangleUpMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size) {
  DrawSeriesMarker(*Canvas.Handle(), DrawTriangleUpMarker, X, Y, Size);
}

void DrawTriangleDownMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size) {
  DrawSeriesMarker(*Canvas.Handle(), DrawTriangleDownMarker, X, Y, Size);
}

void DrawDiamondMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size) {
  DrawSeriesMarker(*Canvas.Handle(), DrawDiamondMarker, X, Y, Size);
}

TMarkerProc ApplySeriesStyleTo(const TPlumeChart& Chart, TCanvas& Canvas, std::int32_t Index,
                               bool Filled) {
  const TColor color = Chart.Monochrome() ? clBlack : SeriesColors[TableSlot(Index, 14)];
  const TMarkerProc marker = SeriesMarkers[TableSlot(Index, 5)];
  Canvas.Pen().SetColor(color);
  // No pattern of a series drawn before may survive into this one.
  Canvas.Brush().SetBitmap(nullptr);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(Filled ? color : clWhite);
  if (Filled && Chart.Monochrome()) {
    // The brush only reads its bitmap; the chart keeps the pattern unchanged for its life.
    Canvas.Brush().SetBitmap(
        const_cast<TBitmap*>(&Chart.PatternBitmap(std::int32_t(TableSlot(Index, 16)))));
  }
  return marker;
}

void TPlumeChart::ApplySeriesStyle(TCanvas& Canvas, std::int32_t Index, bool Filled) {
  // The marker is recorded first, as the style is put on: a pattern that fails to load leaves
  // it chosen.
  MarkerProc_ = SeriesMarkers[TableSlot(Index, 5)];
  ApplySeriesStyleTo(*this, Canvas, Index, Filled);
}

const TBitmap* TPlumeChart::BrushBitmaps(std::int32_t Index) const {
  const std::lock_guard<std::mutex> lock(PatternLock_);
  return BrushBitmaps_.at(std::size_t(Index)).get();
}

// Patterns are loaded under the chart's lock and never replaced, so threads that paint at once
// load each one once and then share it; its brush pattern is made before it is shared, so that
// painting only reads it.
const TBitmap& TPlumeChart::PatternBitmap(std::int32_t Index) const {
  const std::lock_guard<std::mutex> lock(PatternLock_);
  std::unique_ptr<TBitmap>& slot = BrushBitmaps_.at(std::size_t(Index));
  if (!slot) {
    // Loaded into a local first: a pattern that fails to load leaves its slot empty, so the
    // next drawing tries again.
    RegisterPatternResources();
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromResourceName(HInstance, Format("brush%.2d", int(Index) + 1));
    bitmap->Pattern();
    slot = std::move(bitmap);
  }
  return *slot;
}
