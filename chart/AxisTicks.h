#pragma once
/// @file
/// Ticks of numeric axes that need no chart: round steps (1, 2, 2.5 or 5 times a power of ten),
/// logarithmic decades, and the labels that fit beside each other.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace plume {

/// Least distance in pixels between two ticks of a numeric axis, the chart's own rule.
inline constexpr std::int32_t kTickSpacing = 50;

/// Ticks of a linear axis with a round step.
struct TRoundTicks {
  double Minimum = 0.0;        ///< the axis's lower end: fixed, or widened to a whole step
  double Maximum = 0.0;        ///< the axis's upper end: fixed, or widened to a whole step
  double Step = 0.0;           ///< 1, 2, 2.5 or 5 times a power of ten; 0 when there are no ticks
  std::vector<double> Values;  ///< the multiples of Step from Minimum to Maximum, ascending
};

/// Which ends of a range are fixed: a fixed end is kept as given, a free one moves out to the
/// next multiple of the step.
struct TRangeEnds {
  bool MinimumFixed = false;  ///< the lower end stays where it is
  bool MaximumFixed = false;  ///< the upper end stays where it is
};

/// The round step for a span split into at most `maxIntervals` intervals: the least of 1, 2,
/// 2.5 and 5 times a power of ten that is at least span / maxIntervals. 0 for a span that is
/// not positive and finite.
[[nodiscard]] double RoundStep(double span, std::int32_t maxIntervals);

/// Round-step ticks for the values from `minimum` to `maximum` on an axis of `pixels` pixels,
/// at least `spacing` pixels apart (so at most pixels / spacing intervals, and never fewer than
/// one). Free ends move out to the next multiple of the step; the step grows until the widened
/// range still fits. A constant range (minimum = maximum) is widened by a tenth of its value
/// each way (by 1 about 0), or twice that on its free side when one end is fixed. Swapped ends are
/// put in order; non-finite ends give no ticks. Every tick is an exact multiple k x Step, computed
/// as k times the step's digits over the power of ten, so 0.1 + 0.2 steps read 0.3 and not
/// 0.30000000000000004.
[[nodiscard]] TRoundTicks RoundStepTicks(double minimum, double maximum, std::int64_t pixels,
                                         TRangeEnds ends = {}, std::int32_t spacing = kTickSpacing);

/// Ticks of a logarithmic axis: powers of ten, and the multiples 2 .. 9 of each decade between
/// them where there is room.
struct TLogTicks {
  double Minimum = 0.0;         ///< the axis's lower end, positive; widened to a decade when free
  double Maximum = 0.0;         ///< the axis's upper end; widened to a decade when free
  std::int32_t DecadeStep = 0;  ///< decades between two labelled ticks; 0 when there are none
  std::vector<double> Major;    ///< labelled ticks: 10^k for k a multiple of DecadeStep
  std::vector<double> Minor;    ///< unlabelled ticks 2 .. 9 x 10^k, when decades are wide enough
};

/// Logarithmic ticks for positive values from `minimum` to `maximum` on an axis of `pixels`
/// pixels, labelled ticks at least `spacing` pixels apart. The decade step is 1, 2, 5, 10, 20,
/// 50 ... decades; minor ticks are given only with a step of one decade and when the closest
/// pair of them (9 and 10) lies at least kMinorTickSpacing pixels apart. Ends are clamped to
/// 1E-323 .. 1E308; ends that are not positive and finite give no ticks.
[[nodiscard]] TLogTicks LogTicks(double minimum, double maximum, std::int64_t pixels,
                                 TRangeEnds ends = {}, std::int32_t spacing = kTickSpacing);

/// Least distance in pixels between two minor ticks of a logarithmic axis.
inline constexpr std::int32_t kMinorTickSpacing = 4;

/// 10 to the power k, as exactly as a double holds it (the double nearest 1Ek); 0 below the
/// smallest double and infinity above the largest.
[[nodiscard]] double DecimalPower(int k);

/// A label on an axis: its left edge and width in pixels along the axis.
struct TLabelExtent {
  std::int64_t Left = 0;   ///< first pixel of the label along the axis
  std::int64_t Width = 0;  ///< pixels the label takes along the axis
};

/// Which labels to draw so that none touches or overlaps another: from the first on, a label is
/// drawn when its left edge lies beyond the right edge of the label drawn before it, the rule
/// of the chart's X axis. `gap` pixels more are kept free between two drawn labels.
[[nodiscard]] std::vector<bool> ThinLabels(std::span<const TLabelExtent> labels,
                                           std::int64_t gap = 0);

/// The width of a text in pixels, as the canvas measures it.
using TTextWidth = std::function<std::int64_t(const std::string&)>;

/// The text itself when it is at most `maxWidth` pixels wide, otherwise its longest beginning
/// (cut between UTF-8 characters, trailing blanks dropped) with "…" that is; "…" alone, or ""
/// when not even that fits.
[[nodiscard]] std::string ShortenWithEllipsis(const std::string& text, std::int64_t maxWidth,
                                              const TTextWidth& width);

}  // namespace plume
