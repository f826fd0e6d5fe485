#pragma once
/// @file
/// The look a series may choose for itself: colour, line width, dash pattern, marker shape and
/// size. Every field left unset falls back to the chart's palette for the series' position, so
/// a series that sets nothing is drawn exactly as the palette draws it.

#include <cstdint>
#include <optional>

#include "chart/PlumeChart.h"
#include "platform/graphics/GdiObject.h"

/// The marker shapes a series may choose. `msNone` draws no marker (the line alone).
enum TMarkerShape : std::uint8_t {
  msNone = 0,
  msSquare = 1,
  msCircle = 2,
  msTriangle = 3,
  msDiamond = 4,
  msCross = 5,
};

/// A diagonal cross in the marker box of X - Size .. X + Size (right column and bottom row
/// left out, as for the square), drawn with the canvas pen; changes no canvas setting.
void DrawCrossMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);

/// The marker routine of a shape; nullptr for msNone.
TMarkerProc MarkerProcOf(TMarkerShape Shape);

/// A series' own choices; an empty field means "as the palette has it".
struct TSeriesStyle {
  std::optional<TColor> Color;             ///< pen and fill colour
  std::optional<std::int32_t> LineWidth;   ///< pen width in pixels, 1 or more
  std::optional<TPenStyle> LineStyle;      ///< psSolid, psDot, psDash or psDashDot
  std::optional<TMarkerShape> Marker;      ///< the marker shape, msNone for none
  std::optional<std::int32_t> MarkerSize;  ///< half the marker's extent in pixels, 1 or more
  friend bool operator==(const TSeriesStyle&, const TSeriesStyle&) = default;
};

/// The style a series is drawn in once its choices and the palette are combined.
struct TResolvedSeriesStyle {
  TColor Color = clBlack;         ///< pen colour; the fill colour of filled shapes
  std::int32_t LineWidth = 1;     ///< pen width
  TPenStyle LineStyle = psSolid;  ///< pen style of lines and curves
  TMarkerProc Marker = nullptr;   ///< marker routine; nullptr draws no marker
  std::int32_t MarkerSize = 1;    ///< half extent of the markers
};

/// Combines Style with the palette for the series at position Index (0 or more): the colour of
/// SeriesColors and the marker of SeriesMarkers by position, width 1, solid, and the chart's
/// marker size ChartMarkerSize. Monochrome draws every series black, whatever its colour; the
/// other choices hold in both modes. Widths and sizes below 1 count as 1.
TResolvedSeriesStyle ResolveSeriesStyle(const TSeriesStyle& Style, std::int32_t Index,
                                        bool Monochrome, std::int32_t ChartMarkerSize);
