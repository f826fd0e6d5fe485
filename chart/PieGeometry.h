#pragma once
/// @file
/// The slices of a pie or donut: their angles, their share of the whole as a percentage text,
/// where that text goes, and the outline a slice is filled through.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Types.h"

/// One slice. Angles are in degrees, clockwise from twelve o'clock; the first slice starts at
/// 0 and each one starts where the one before it ends.
struct TPieSlice {
  std::size_t Index = 0;    ///< the position of the value the slice shows
  double StartAngle = 0.0;  ///< where the slice begins
  double EndAngle = 0.0;    ///< where it ends (StartAngle + its share of 360)
  double Percent = 0.0;     ///< its share of the whole, 0 .. 100
  std::string Label;        ///< the share as a whole percentage, "25%"
  TPoint LabelAt;           ///< the centre of the label: in the middle of the slice
};

/// The pie in pixels: a circle of Radius around Centre, with a hole of HoleRadius (0: a pie).
struct TPieLayout {
  TPoint Centre;                  ///< the centre of the circle
  std::int32_t Radius = 0;        ///< the circle's radius in pixels
  std::int32_t HoleRadius = 0;    ///< the hole's radius; 0 for a pie
  std::vector<TPieSlice> Slices;  ///< in the order of the values, clockwise
};

/// The pie of Values inside Area: the largest circle that fits, centred, and one slice per
/// value greater than 0 (values that are 0, negative or not finite have no share and no slice).
/// HoleFraction (0 .. 0.95, clamped; NaN counts as 0) is the hole's radius as a fraction of the
/// pie's. The percentage labels are whole numbers that add up to 100 (largest remainders get
/// the rounding); a label sits at 0.6 of the radius in a pie, in the middle of the ring in a
/// donut.
TPieLayout LayOutPie(std::span<const double> Values, const TRect& Area, double HoleFraction);

/// The pixel on the circle of Radius around Centre at Angle (degrees clockwise from twelve).
TPoint PiePoint(TPoint Centre, double Radius, double Angle);

/// The outline of one slice, as a polygon: the centre (a pie) or the inner arc (a donut) and
/// the outer arc, with a point at least every 4 pixels of arc, so that filling it gives the
/// slice.
std::vector<TPoint> SliceOutline(const TPieLayout& Pie, const TPieSlice& Slice);
