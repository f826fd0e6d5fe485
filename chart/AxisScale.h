#pragma once
/// @file
/// An axis as the chart lays it out beyond its built-in scaling: a linear axis with fixed ends,
/// zero in range or round steps, a logarithmic, time or category axis. The result maps values
/// to pixels along the axis and back, and holds the ticks with their labels.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chart/AxisTicks.h"
#include "chart/NumberFormat.h"
#include "chart/TimeZone.h"

namespace plume {

/// What the values along an axis are.
enum TAxisKind : std::uint8_t {
  akNumber = 0,    ///< numbers on a linear (or logarithmic) scale
  akTime = 1,      ///< instants in seconds since 1970-01-01 00:00 UTC, ticks on calendar units
  akCategory = 2,  ///< one slot per distinct category, in first-seen order
};

/// The Y axis a series is drawn against.
enum TSeriesAxis : std::uint8_t {
  saLeft = 0,   ///< the Y axis on the left of the plot (the default)
  saRight = 1,  ///< the second Y axis, on the right of the plot
};

/// One tick of an axis.
struct TScaleTick {
  double Value = 0.0;   ///< in data units (the slot's index on a category axis)
  double Offset = 0.0;  ///< pixels from the axis's start (left or bottom end)
  std::string Caption;  ///< the label; empty for a minor tick
  bool Major = true;    ///< false for the unlabelled 2 .. 9 of a logarithmic decade
};

/// How an axis is laid out; the defaults are a linear axis over the data with the chart's own
/// step search.
struct TAxisOptions {
  TAxisKind Kind = akNumber;      ///< numbers or time (categories: BuildCategoryAxis)
  std::optional<double> Minimum;  ///< fixed lower end; unset: from the data
  std::optional<double> Maximum;  ///< fixed upper end; unset: from the data
  bool IncludesZero = false;      ///< a free range is widened to include 0 (linear only)
  bool RoundSteps = false;        ///< steps of 1, 2, 2.5 or 5 x 10^n (linear only)
  bool Logarithmic = false;       ///< decades (numbers only); values <= 0 have no place
  double Scale = 1.0;             ///< labels show value / Scale (numbers only)
  TNumberFormat Format;           ///< the labels' number format (numbers only)
  TTimeZone Zone;                 ///< the labels' time zone (time only)
  TTextWidth Width;               ///< label widths; unset: 7 pixels a character
  std::int32_t LabelGap = 10;     ///< least free pixels between two labels along the axis
};

/// A laid-out axis.
struct TAxisScale {
  TAxisKind Kind = akNumber;      ///< what the values along the axis are
  bool Logarithmic = false;       ///< whether values map by their logarithm
  bool Valid = false;             ///< false when there was nothing to scale; nothing maps then
  double Minimum = 0.0;           ///< value at the axis's start (category: -0.5, before slot 0)
  double Maximum = 0.0;           ///< value at its end
  double Factor = 0.0;            ///< pixels per unit (logarithmic: per decade; category: per slot)
  std::vector<TScaleTick> Ticks;  ///< ascending values

  /// Pixels from the axis's start of a value; not a number when the value has no place on the
  /// axis (a value <= 0 on a logarithmic axis, any value of an axis that is not valid).
  [[nodiscard]] double OffsetOf(double value) const;
  /// The value at a number of pixels from the start (the inverse of OffsetOf).
  [[nodiscard]] double ValueAt(double offset) const;
  /// OffsetOf rounded to a whole pixel (ties to even), saturated to 32 bits; unset where the
  /// value has no place.
  [[nodiscard]] std::optional<std::int32_t> PixelOf(double value) const;
  /// Where bars start: the offset of 0 on a linear axis, held to the axis's ends when 0 lies
  /// beyond them; the axis's start on logarithmic, time and category axes.
  [[nodiscard]] std::int32_t BaseOffset() const;
  std::int64_t Length = 0;  ///< the axis's length in pixels
};

/// The slots of a category axis: one per distinct name, numbered in first-seen order.
class TCategoryIndex {
 public:
  /// The slot of a name, made the next one when the name is new.
  std::int32_t Add(std::string_view name);
  /// The slot of a name; -1 when it has none.
  [[nodiscard]] std::int32_t Find(std::string_view name) const;
  /// The names in slot order.
  [[nodiscard]] const std::vector<std::string>& Names() const { return Names_; }

 private:
  std::vector<std::string> Names_;
  std::unordered_map<std::string, std::int32_t> Slots_;
};

/// Lays out a numeric or time axis of `pixels` pixels for data from `dataMinimum` to
/// `dataMaximum` (the sentinels 1.7E308 and -1.7E308, or any minimum above the maximum, mean no
/// data: only fixed ends then give a range).
///
/// Linear without round steps, ticks follow the chart's own step search (CalculateAxisStep over
/// one tick per 50 pixels), taken over the range widened to zero when asked and to the fixed
/// ends; fixed ends bound the axis exactly and ticks beyond them are left out. With round steps
/// ticks are RoundStepTicks. Logarithmic axes take LogTicks over the data's positive values,
/// time axes TimeTicks. Labels of numbers are written by the format from value / Scale; where
/// the default pattern "0.##" would write two ticks alike (steps below 0.01 or values from
/// 1E15 on; on logarithmic axes: decades below 0.01 or above 100000), labels use the exponent
/// form "0.##E+0" with the format's separators.
[[nodiscard]] TAxisScale BuildAxis(double dataMinimum, double dataMaximum, std::int64_t pixels,
                                   const TAxisOptions& options);

/// Lays out a category axis of `pixels` pixels: one slot of pixels / count per name, in the
/// order given, ticks in the slots' middles. Labels are shortened with "…" to the slot's width
/// less the gap; where slots are too narrow for a label of four characters, only every n-th
/// slot is labelled (with n slots' room).
[[nodiscard]] TAxisScale BuildCategoryAxis(const std::vector<std::string>& names,
                                           std::int64_t pixels, const TAxisOptions& options);

/// The label of a number as an axis with these options writes it (value in data units).
[[nodiscard]] std::string FormatAxisNumber(double value, const TAxisOptions& options);

}  // namespace plume
