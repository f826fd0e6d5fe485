#pragma once
// Small helpers shared by the painting sources.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "chart/PlumeChart.h"

namespace plume_paint {

// Pixel sums and differences are formed in 64 bits and saturated to the 32-bit pixel range, so
// that no layout, however extreme, overflows while it is drawn.
constexpr std::int32_t Clamp32(std::int64_t value) {
  return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

// Position mod Count for any position (negative positions wrap to the end of the table).
constexpr std::size_t TableSlot(std::int32_t position, std::int32_t count) {
  const std::int32_t r = position % count;
  return std::size_t(r < 0 ? r + count : r);
}

}  // namespace plume_paint

// Draws the marker of one of the SeriesMarkers procedures straight on a device context that
// has the series' pen and brush selected, as the procedure draws it on a canvas; false (nothing
// drawn) for any other procedure.
bool DrawSeriesMarker(TDeviceContext& dc, TMarkerProc proc, std::int32_t X, std::int32_t Y,
                      std::int32_t Size);

// Puts the style of the series at position Index of Chart on Canvas, as
// TPlumeChart::ApplySeriesStyle does, and returns its marker routine; changes nothing of the
// chart but loading a pattern it has not loaded yet.
TMarkerProc ApplySeriesStyleTo(const TPlumeChart& Chart, TCanvas& Canvas, std::int32_t Index,
                               bool Filled);
