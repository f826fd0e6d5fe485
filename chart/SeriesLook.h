#pragma once
/// @file
/// The look a series may choose for itself: colour, line width, dash pattern, marker shape and
/// size. Every field left unset falls back to the chart's palette for the series' position, so
/// a series that sets nothing is drawn exactly as the palette draws it.

#include <cstdint>
#include <optional>

#include "platform/base/Types.h"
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

/// A series' own choices; an empty field means "as the palette has it".
struct TSeriesStyle {
  std::optional<TColor> Color = std::nullopt;            ///< pen and fill colour
  std::optional<std::int32_t> LineWidth = std::nullopt;  ///< pen width in pixels, 1 or more
  std::optional<TPenStyle> LineStyle = std::nullopt;     ///< psSolid, psDot, psDash or psDashDot
  std::optional<TMarkerShape> Marker = std::nullopt;     ///< the marker shape, msNone for none
  std::optional<std::int32_t> MarkerSize =
      std::nullopt;  ///< half the marker's extent in pixels, 1 or more
  friend bool operator==(const TSeriesStyle&, const TSeriesStyle&) = default;
};
