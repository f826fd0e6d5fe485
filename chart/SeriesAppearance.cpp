// A series' own look combined with the palette.
#include "chart/SeriesAppearance.h"

#include <algorithm>
#include <cstdint>

#include "chart/PaintInternal.h"

using plume_paint::Clamp32;
using plume_paint::TableSlot;

// The box edges are worked out in 64 bits before Clamp32, so a point near the end of the int32
// range doesn't overflow. With X = 10 and Size = 3 the strokes run from column 7 to 13 and from 12
// to 6, and both paint columns 7 to 12.
void DrawCrossMarker(TCanvas& Canvas, std::int32_t X, std::int32_t Y, std::int32_t Size) {
  // Each stroke leaves out its end point, so both cover the columns X - Size .. X + Size - 1,
  // the same box as the square.
  const std::int32_t l = Clamp32(std::int64_t(X) - Size), t = Clamp32(std::int64_t(Y) - Size);
  const std::int32_t r = Clamp32(std::int64_t(X) + Size), b = Clamp32(std::int64_t(Y) + Size);
  Canvas.MoveTo(l, t);
  Canvas.LineTo(r, b);
  Canvas.MoveTo(Clamp32(std::int64_t(r) - 1), t);
  Canvas.LineTo(Clamp32(std::int64_t(l) - 1), b);
}

TMarkerProc MarkerProcOf(TMarkerShape Shape) {
  switch (Shape) {
    case msSquare:
      return DrawSquareMarker;
    case msCircle:
      return DrawCircleMarker;
    case msTriangle:
      return DrawTriangleUpMarker;
    case msDiamond:
      return DrawDiamondMarker;
    case msCross:
      return DrawCrossMarker;
    case msNone:
      break;
  }
  // Reached for msNone and for a value outside the enumerators.
  return nullptr;
}

TResolvedSeriesStyle ResolveSeriesStyle(const TSeriesStyle& Style, std::int32_t Index,
                                        bool Monochrome, std::int32_t ChartMarkerSize) {
  TResolvedSeriesStyle r;
  r.Color = Monochrome ? clBlack : Style.Color.value_or(SeriesColors[TableSlot(Index, 14)]);
  r.LineWidth = std::max<std::int32_t>(1, Style.LineWidth.value_or(1));
  r.LineStyle = Style.LineStyle.value_or(psSolid);
  // The test is on the optional, not on the routine: a series that chose msNone keeps nullptr and
  // draws no marker, while an unset field takes the palette's.
  r.Marker = Style.Marker ? MarkerProcOf(*Style.Marker) : SeriesMarkers[TableSlot(Index, 5)];
  // The lower bound comes after the fallback, so a ChartMarkerSize of 0 also becomes 1.
  r.MarkerSize = std::max<std::int32_t>(1, Style.MarkerSize.value_or(ChartMarkerSize));
  return r;
}
