#pragma once
/// @file
/// Marks a chart draws over its series: reference lines and bands across the plot, and text
/// notes at data points.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/base/Types.h"

/// A reference line is horizontal at a Y value (`roHorizontal`) or vertical at an X value
/// (`roVertical`).
enum TReferenceOrientation : std::uint8_t { roHorizontal = 0, roVertical = 1 };

/// A line across the plot at Value, or, when Until is a number, a band from Value to Until,
/// with an optional caption at its end. Values are in data units of the axis it crosses; one
/// outside the axis' range is not drawn (a band is cut to the plot).
struct TReferenceLine {
  TReferenceOrientation Orientation = roHorizontal;  ///< across the Y axis or the X axis
  double Value = 0.0;  ///< where the line stands, or where the band starts
  double Until = std::numeric_limits<double>::quiet_NaN();  ///< NaN: a line, not a band
  std::string Caption = {};  ///< the text at the line's end; empty for none
  std::optional<TColor> Color =
      std::nullopt;  ///< the line's or band's colour; dark grey when unset
  friend bool operator==(const TReferenceLine&, const TReferenceLine&) = default;
};

/// A text at the data point (X, Y). With Arrow the text stands above and to the right of the
/// point with an arrow pointing at it; without, it is centred just above the point.
struct TChartNote {
  double X = 0.0;         ///< the point's X, in data units
  double Y = 0.0;         ///< the point's Y, in data units
  std::string Text = {};  ///< the note's text
  bool Arrow = false;     ///< whether the text stands off with an arrow to the point
  friend bool operator==(const TChartNote&, const TChartNote&) = default;
};
