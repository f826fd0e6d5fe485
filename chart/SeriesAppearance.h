#pragma once
/// @file
/// The style a series is drawn in: its own choices (TSeriesStyle) over the chart's palette.

#include <cstdint>

#include "chart/PlumeChart.h"
#include "chart/SeriesLook.h"
#include "platform/graphics/GdiObject.h"

/// A diagonal cross in the marker box of X - Size .. X + Size (right column and bottom row
/// left out, as for the square), drawn with the canvas pen; changes no canvas setting.
void DrawCrossMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size);

/// The marker routine of a shape; nullptr for msNone.
TMarkerProc MarkerProcOf(TMarkerShape Shape);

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
