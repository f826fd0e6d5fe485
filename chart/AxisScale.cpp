// Axes beyond the built-in scaling: the range a chart's options give, the ticks of each kind
// and the mapping of values to pixels along the axis.

#include "chart/AxisScale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "chart/EngineMath.h"
#include "chart/TimeAxis.h"
#include "platform/base/PixelMath.h"
#include "platform/graphics/DeviceContext.h"

namespace plume {
namespace {

// NaN stands for "no position on this axis": OffsetOf and ValueAt return it and PixelOf turns it
// into an empty optional. NaN compares unequal even to itself, so test for it with std::isnan.
constexpr double kNoPlace = std::numeric_limits<double>::quiet_NaN();

// Labels of the default pattern that would read alike get the exponent form.
constexpr double kLeastPlainStep = 0.01;
constexpr double kLeastExponentMagnitude = 1e15;

// The text measure used when the options bring none: 7 pixels per UTF-8 character. Continuation
// bytes (10xxxxxx) are not counted, so "Mmm" plus an ellipsis, 6 bytes but 4 characters, measures
// 28.
std::int64_t DefaultWidth(const std::string& text) {
  std::int64_t characters = 0;
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  return 7 * characters;
}

// Only an untouched format may be switched to the exponent form; a callback or a caller's own
// pattern is kept whatever the magnitude.
bool UsesDefaultPattern(const TNumberFormat& f) {
  return !f.Callback && f.Pattern == TNumberFormat{}.Pattern;
}

// Scale affects the text alone: with a Scale of 1000 the value 2500 is written as 2.5, while the
// tick itself stays in data units.
std::string FormatWith(double value, const TAxisOptions& o, bool exponent) {
  const double shown = static_cast<double>(static_cast<long double>(value) / o.Scale);
  if (!exponent) return o.Format.Format(shown);
  TNumberFormat f = o.Format;
  f.Pattern = "0.##E+0";
  return f.Format(shown);
}

// Half of 0.01 is the limit because two decimals round anything smaller to 0: 0.004 would read as
// 0, 0.006 still reads as 0.01. A true zero stays plain.
bool NeedsExponent(double magnitude) {
  return magnitude != 0.0 &&
         (magnitude < kLeastPlainStep / 2 || magnitude >= kLeastExponentMagnitude);
}

// Decades of a logarithmic axis are plain from 0.01 to 100000, in the exponent form beyond.
constexpr double kLargestPlainDecade = 1e5;
bool DecadeNeedsExponent(double magnitude) {
  return magnitude < kLeastPlainStep || magnitude > kLargestPlainDecade;
}

// The range handed to the tick builders, in data units. Low <= High holds once RangeToScale has
// returned true, but the two may be equal.
struct TEnds {
  double Low = 0.0;
  double High = 0.0;
};

// The range to scale: the data's, widened to zero when asked, replaced by the fixed ends.
// False when there is nothing to scale.
bool RangeToScale(double dataMinimum, double dataMaximum, const TAxisOptions& o, bool zero,
                  TEnds& ends) {
  // A range that saw no values still has its sentinels, minimum above maximum, and so fails the
  // first comparison.
  const bool hasData = dataMinimum <= dataMaximum && std::isfinite(dataMinimum) &&
                       std::isfinite(dataMaximum) && dataMinimum != engine::kRangeSentinel;
  if (!hasData && !(o.Minimum || o.Maximum)) return false;
  // Without data a single fixed end serves as both ends: a Minimum of 5 alone gives 5 to 5.
  double low = hasData ? dataMinimum : (o.Minimum ? *o.Minimum : *o.Maximum);
  double high = hasData ? dataMaximum : (o.Maximum ? *o.Maximum : *o.Minimum);
  if (zero) {
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
  }
  // Fixed ends are applied after the widening to zero and so win over it: data from 3 to 8 with
  // zero included and a Minimum of 2 gives 2 to 8. A fixed end that is not finite does not replace
  // the data's end.
  if (o.Minimum && std::isfinite(*o.Minimum)) low = *o.Minimum;
  if (o.Maximum && std::isfinite(*o.Maximum)) high = *o.Maximum;
  if (!std::isfinite(low) || !std::isfinite(high)) return false;
  if (low > high) {
    // A fixed end beyond the data's other end: the free end meets it; two fixed ends in the
    // wrong order are put in order.
    if (o.Minimum && o.Maximum) {
      std::swap(low, high);
    } else if (o.Minimum) {
      high = low;
    } else {
      low = high;
    }
  }
  ends = {low, high};
  return true;
}

// Turns the ends a builder has set into pixels per unit, or per decade on a logarithmic axis: 1 to
// 1000 over 300 pixels gives a factor of 100. An empty span or an overflowing factor leaves the
// axis invalid and without ticks.
void Finish(TAxisScale& axis, std::int64_t pixels) {
  axis.Length = pixels;
  const long double span = axis.Logarithmic ? std::log10(static_cast<long double>(axis.Maximum)) -
                                                  std::log10(static_cast<long double>(axis.Minimum))
                                            : static_cast<long double>(axis.Maximum) - axis.Minimum;
  axis.Factor = span > 0 ? static_cast<double>(static_cast<long double>(pixels) / span) : 0.0;
  axis.Valid = span > 0 && std::isfinite(axis.Factor);
  if (!axis.Valid) {
    axis.Ticks.clear();
    return;
  }
  // This has to come last, as OffsetOf reads Valid, Minimum and Factor. Until here the builders'
  // ticks carry an offset of 0.
  for (TScaleTick& tick : axis.Ticks) tick.Offset = axis.OffsetOf(tick.Value);
}

// The chart's own step search over the range; fixed ends bound the axis exactly.
void LinearBySearch(TAxisScale& axis, const TEnds& ends, std::int64_t pixels,
                    const TAxisOptions& o) {
  // One tick per 50 pixels plus one, so 320 pixels give 7 ticks and 6 intervals. A negative length
  // counts as 0 and gives a single tick.
  const auto n = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::max<std::int64_t>(pixels, 0), MaxSurfaceSide) / 50 + 1);
  double step = 0.0;
  double start = 0.0;
  if (!engine::TryCalculateAxisStep(n, step, start, ends.Low, ends.High)) return;
  const std::int32_t intervals = std::max<std::int32_t>(1, n - 1);
  // A free end takes the search's own bound. For 3 to 47 over 320 pixels the search finds step 8
  // from 0, so the axis runs from 0 to 48; with Minimum fixed at 3 it runs from 3 to 48.
  axis.Minimum = o.Minimum ? ends.Low : start;
  axis.Maximum = o.Maximum ? ends.High
                           : static_cast<double>(static_cast<long double>(start) +
                                                 static_cast<long double>(intervals) * step);
  // Decided once for the axis, so that its labels share one form, and on the scaled numbers: a
  // step of 5 with a Scale of 1000 shows as 0.005 and needs the exponent.
  const bool exponent = UsesDefaultPattern(o.Format) &&
                        (step / o.Scale < kLeastPlainStep ||
                         std::max(std::fabs(axis.Minimum), std::fabs(axis.Maximum)) / o.Scale >=
                             kLeastExponentMagnitude);
  for (std::int32_t j = 0; j < n; ++j) {
    const double v = static_cast<double>(static_cast<long double>(j) * step);
    const double value = static_cast<double>(static_cast<long double>(start) + v);
    // The ticks still start at the search's start, which may lie outside a fixed end; in the
    // example above the tick at 0 is dropped.
    if (value < axis.Minimum || value > axis.Maximum) continue;
    axis.Ticks.push_back({value, 0.0, FormatWith(value, o, exponent), true});
  }
}

void LinearByRoundSteps(TAxisScale& axis, const TEnds& ends, std::int64_t pixels,
                        const TAxisOptions& o) {
  const TRoundTicks t =
      RoundStepTicks(ends.Low, ends.High, pixels, {o.Minimum.has_value(), o.Maximum.has_value()});
  // Only a result with neither ticks nor a step is given up; a step without ticks still sets the
  // ends, so values can be mapped.
  if (t.Values.empty() && t.Step == 0.0) return;
  axis.Minimum = t.Minimum;
  axis.Maximum = t.Maximum;
  const bool exponent =
      UsesDefaultPattern(o.Format) &&
      (t.Step / o.Scale < kLeastPlainStep ||
       std::max(std::fabs(t.Minimum), std::fabs(t.Maximum)) / o.Scale >= kLeastExponentMagnitude);
  for (const double v : t.Values) axis.Ticks.push_back({v, 0.0, FormatWith(v, o, exponent), true});
}

void Logarithmic(TAxisScale& axis, const TEnds& ends, std::int64_t pixels, const TAxisOptions& o) {
  // An end fixed at or below 0 has no logarithm and is passed on as free.
  const bool minimumFixed = o.Minimum && *o.Minimum > 0;
  const bool maximumFixed = o.Maximum && *o.Maximum > 0;
  const TLogTicks t = LogTicks(ends.Low, ends.High, pixels, {minimumFixed, maximumFixed});
  if (t.DecadeStep == 0) return;
  axis.Minimum = t.Minimum;
  axis.Maximum = t.Maximum;
  // One form for all decades: the exponent form as soon as one of them needs it.
  const bool exponent = UsesDefaultPattern(o.Format) &&
                        std::any_of(t.Major.begin(), t.Major.end(),
                                    [&](double v) { return DecadeNeedsExponent(v / o.Scale); });
  for (const double v : t.Major) axis.Ticks.push_back({v, 0.0, FormatWith(v, o, exponent), true});
  for (const double v : t.Minor) axis.Ticks.push_back({v, 0.0, std::string(), false});
  // The major ticks were appended before the minor ones, so sorting is what puts them in ascending
  // order along the axis.
  std::sort(axis.Ticks.begin(), axis.Ticks.end(),
            [](const TScaleTick& a, const TScaleTick& b) { return a.Value < b.Value; });
}

void Time(TAxisScale& axis, const TEnds& ends, std::int64_t pixels, const TAxisOptions& o) {
  const TTextWidth width = o.Width ? o.Width : TTextWidth(DefaultWidth);
  const TTimeTicks t = TimeTicks(ends.Low, ends.High, pixels, o.Zone, width, o.LabelGap);
  axis.Minimum = ends.Low;
  axis.Maximum = ends.High;
  // Ticks can widen the range but never narrow it. Without this a constant range would keep a span
  // of 0, which Finish rejects.
  if (!t.Ticks.empty()) {  // a constant range is the day around it
    axis.Minimum = std::min(axis.Minimum, t.Ticks.front().Value);
    axis.Maximum = std::max(axis.Maximum, t.Ticks.back().Value);
  }
  for (const TTimeTick& tick : t.Ticks) axis.Ticks.push_back({tick.Value, 0.0, tick.Caption, true});
}

}  // namespace

// The distance in pixels from Minimum, not limited to the axis: on 0 to 50 over 100 pixels the
// value 60 gives 120. Callers that need it inside the plot must clamp or check it.
double TAxisScale::OffsetOf(double value) const {
  if (!Valid || !std::isfinite(value)) return kNoPlace;
  if (Logarithmic) {
    if (!(value > 0.0)) return kNoPlace;
    return static_cast<double>((std::log10(static_cast<long double>(value)) -
                                std::log10(static_cast<long double>(Minimum))) *
                               Factor);
  }
  return static_cast<double>((static_cast<long double>(value) - Minimum) * Factor);
}

// The inverse of OffsetOf. On a logarithmic axis from 1 with 100 pixels per decade, offset 250 is
// 10 to the power 2.5, about 316.
double TAxisScale::ValueAt(double offset) const {
  if (!Valid) return kNoPlace;
  const long double units = static_cast<long double>(offset) / Factor;
  if (Logarithmic) {
    return static_cast<double>(
        std::pow(10.0L, std::log10(static_cast<long double>(Minimum)) + units));
  }
  return static_cast<double>(static_cast<long double>(Minimum) + units);
}

std::optional<std::int32_t> TAxisScale::PixelOf(double value) const {
  const double offset = OffsetOf(value);
  if (std::isnan(offset)) return std::nullopt;
  return RoundToInt(static_cast<long double>(offset));
}

// The height bars stand on: -20 to 80 over 200 pixels gives 40. When 0 is off the axis the clamp
// picks the nearer edge, 0 for 10 to 60 and Length for -60 to -10. Logarithmic axes leave first,
// as OffsetOf(0) is NaN there.
std::int32_t TAxisScale::BaseOffset() const {
  if (!Valid || Logarithmic || Kind != akNumber) return 0;
  const double zero = std::clamp(OffsetOf(0.0), 0.0, static_cast<double>(Length));
  return RoundToInt(static_cast<long double>(zero));
}

// The next slot is the number of names so far, so slots stay dense and match positions in Names_.
// A repeated name gets its first slot back: A, B, A gives 0, 1, 0.
std::int32_t TCategoryIndex::Add(std::string_view name) {
  const auto [slot, added] = Slots_.try_emplace(std::string(name), std::int32_t(Names_.size()));
  if (added) Names_.emplace_back(name);
  return slot->second;
}

std::int32_t TCategoryIndex::Find(std::string_view name) const {
  const auto slot = Slots_.find(std::string(name));
  return slot == Slots_.end() ? -1 : slot->second;
}

// Fixes the range first, lets one builder set ends and ticks, then has Finish derive the factor
// and offsets. Any kind other than time is treated as a number axis here; categories go through
// BuildCategoryAxis.
TAxisScale BuildAxis(double dataMinimum, double dataMaximum, std::int64_t pixels,
                     const TAxisOptions& options) {
  TAxisScale axis;
  axis.Kind = options.Kind == akTime ? akTime : akNumber;
  axis.Logarithmic = axis.Kind == akNumber && options.Logarithmic;
  TEnds ends;
  // Zero has no place on a logarithmic axis, and on a time axis it would stretch the range to the
  // epoch.
  const bool zero = options.IncludesZero && axis.Kind == akNumber && !axis.Logarithmic;
  if (!RangeToScale(dataMinimum, dataMaximum, options, zero, ends)) return axis;
  if (axis.Kind == akTime) {
    Time(axis, ends, pixels, options);
  } else if (axis.Logarithmic) {
    Logarithmic(axis, ends, pixels, options);
  } else if (options.RoundSteps) {
    LinearByRoundSteps(axis, ends, pixels, options);
  } else {
    LinearBySearch(axis, ends, pixels, options);
  }
  Finish(axis, pixels);
  return axis;
}

TAxisScale BuildCategoryAxis(const std::vector<std::string>& names, std::int64_t pixels,
                             const TAxisOptions& options) {
  TAxisScale axis;
  axis.Kind = akCategory;
  if (names.empty()) return axis;
  const TTextWidth width = options.Width ? options.Width : TTextWidth(DefaultWidth);
  const auto count = static_cast<std::int64_t>(names.size());
  // Slot k is centred on the value k, with half a slot beyond each end: 4 names over 200 pixels
  // run from -0.5 to 3.5, with centres at 25, 75, 125 and 175.
  axis.Minimum = -0.5;
  axis.Maximum = static_cast<double>(count) - 0.5;
  const long double slot = static_cast<long double>(std::max<std::int64_t>(pixels, 0)) / count;
  // Slots with room for four characters are labelled each, shortened to their slot. Narrower
  // ones are labelled every n-th, n chosen so that the longest label fits, or three times four
  // characters where it is longer.
  const std::int64_t least = width("Mmm\u2026");
  std::int64_t every = 1;
  if (slot - options.LabelGap < least) {
    std::int64_t widest = 0;
    for (const std::string& name : names) widest = std::max(widest, width(name));
    const std::int64_t target = std::min(widest, 3 * least) + options.LabelGap;
    // With 10-pixel slots, a gap of 8 and a longest label of 70, the target is 78 and every 8th
    // name is labelled. The small floor keeps the division finite when there are no pixels.
    every = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil(target / std::max(slot, 1e-9L))));
  }
  const auto room = static_cast<std::int64_t>(std::floor(slot * every)) - options.LabelGap;
  for (std::int64_t k = 0; k < count; ++k) {
    std::string caption;
    // Names passed over keep their tick with an empty caption, so tick k still belongs to name k.
    // A caption may spread over all the slots up to the next one, less the gap.
    if (k % every == 0) caption = ShortenWithEllipsis(names[std::size_t(k)], room, width);
    axis.Ticks.push_back({static_cast<double>(k), 0.0, std::move(caption), true});
  }
  Finish(axis, pixels);
  return axis;
}

// Judges the value by itself, with no step to go by, so its form can differ from that of the axis
// labels around it.
std::string FormatAxisNumber(double value, const TAxisOptions& options) {
  const bool exponent =
      UsesDefaultPattern(options.Format) && NeedsExponent(std::fabs(value / options.Scale));
  return FormatWith(value, options, exponent);
}

}  // namespace plume
