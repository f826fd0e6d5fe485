// Round steps, logarithmic decades, label thinning and shortening.
//
// Tick values are written as decimal numbers (digits and a power of ten) and read back with
// from_chars, so every tick is the double nearest its decimal value: 0.3 and not
// 0.30000000000000004, 1E-300 and not a product of rounded powers.

#include "chart/AxisTicks.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace plume {
namespace {

// The double nearest digits x 10^exponent (0 or infinity beyond the range of a double).
double DecimalValue(std::int64_t digits, int exponent) {
  char text[48] = {};
  const auto mantissa = std::to_chars(text, text + 24, digits);  // at most 20 characters
  char* end = mantissa.ptr;
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, exponent).ptr;
  double value = 0.0;
  const auto [ptr, error] = std::from_chars(text, end, value);
  if (error == std::errc::result_out_of_range) {
    const bool huge = exponent > 0;
    const double magnitude = huge ? std::numeric_limits<double>::infinity() : 0.0;
    return digits < 0 ? -magnitude : magnitude;
  }
  return value;
}

// A round step: Digits x 10^Exponent with Digits one of 1, 2, 25 (with the exponent one lower)
// and 5.
struct TStep {
  std::int64_t Digits = 0;
  int Exponent = 0;
  long double Value() const { return DecimalValue(Digits, Exponent); }
  double Tick(std::int64_t k) const { return DecimalValue(k * Digits, Exponent); }
  TStep Next() const {
    switch (Digits) {
      case 1:
        return {2, Exponent};
      case 2:
        return {25, Exponent - 1};
      case 25:
        return {5, Exponent + 1};
      default:
        return {1, Exponent + 1};
    }
  }
};

// The least round step of at least `least` (positive and finite).
TStep LeastRoundStep(long double least) {
  // Callers pass a positive finite step; anything else is held to the range of doubles so
  // that the exponent below always exists.
  if (!(least >= std::numeric_limits<double>::denorm_min())) {
    least = std::numeric_limits<double>::denorm_min();
  } else if (least > std::numeric_limits<double>::max()) {
    least = std::numeric_limits<double>::max();
  }
  int exponent = static_cast<int>(std::floor(std::log10(least)));
  // log10 may be off by one next to a power of ten: settle the exponent on the powers
  // themselves.
  while (exponent > -400 && DecimalValue(1, exponent) > least) --exponent;
  while (exponent < 400 && DecimalValue(1, exponent + 1) <= least) ++exponent;
  TStep step{1, exponent};
  while (step.Value() < least) step = step.Next();
  return step;
}

std::int64_t MaxIntervals(std::int64_t pixels, std::int32_t spacing) {
  return std::max<std::int64_t>(1, pixels / std::max<std::int32_t>(1, spacing));
}

// x / step as a whole number of steps when it is one within rounding, so that 0.3 / 0.1 counts
// as 3 steps and not 2.9999999999999996.
long double StepsIn(double x, const TStep& step) {
  const long double q = static_cast<long double>(x) / step.Value();
  const long double nearest = std::nearbyint(q);
  return std::fabs(q - nearest) <= 1e-9L * std::max(1.0L, std::fabs(q)) ? nearest : q;
}

// Beyond this many steps from zero, k x Digits no longer fits the 64-bit products.
constexpr long double kMaxSteps = 1e17L;

}  // namespace

double DecimalPower(int k) {
  return DecimalValue(1, k);
}

double RoundStep(double span, std::int32_t maxIntervals) {
  if (!(span > 0.0) || !std::isfinite(span)) return 0.0;
  return static_cast<double>(
      LeastRoundStep(static_cast<long double>(span) / std::max<std::int32_t>(1, maxIntervals))
          .Value());
}

TRoundTicks RoundStepTicks(double minimum, double maximum, std::int64_t pixels, TRangeEnds ends,
                           std::int32_t spacing) {
  TRoundTicks result;
  if (!std::isfinite(minimum) || !std::isfinite(maximum)) return result;
  if (minimum > maximum) {
    std::swap(minimum, maximum);
    std::swap(ends.MinimumFixed, ends.MaximumFixed);
  }
  if (minimum == maximum) {
    // A constant: a range of a tenth of the value either way, or of 1 about zero; a fixed end
    // stays, and the free one moves twice as far.
    const double delta = minimum == 0.0 ? 1.0 : std::fabs(minimum) / 10.0;
    if (ends.MinimumFixed == ends.MaximumFixed) {
      minimum -= delta;
      maximum += delta;
      ends = {};
    } else if (ends.MinimumFixed) {
      maximum += 2 * delta;
    } else {
      minimum -= 2 * delta;
    }
    // Next to the largest double the widened range stops at it.
    minimum = std::max(minimum, std::numeric_limits<double>::lowest());
    maximum = std::min(maximum, std::numeric_limits<double>::max());
  }
  const long double span = static_cast<long double>(maximum) - minimum;
  const std::int64_t intervals = MaxIntervals(pixels, spacing);
  // Neighbouring ticks must be distinct doubles: a step of a few units in the last place of
  // the ends at least, however many pixels there are.
  const double magnitude = std::max(std::fabs(minimum), std::fabs(maximum));
  // (At the largest double there is no double above: the spacing below stands in.)
  const double above = std::nextafter(magnitude, std::numeric_limits<double>::infinity());
  const long double ulp =
      std::isfinite(above) ? static_cast<long double>(above) - magnitude
                           : magnitude - static_cast<long double>(std::nextafter(magnitude, 0.0));
  TStep step = LeastRoundStep(std::max(span / static_cast<long double>(intervals), 4 * ulp));
  long double kLow = 0;
  long double kHigh = 0;
  for (int attempt = 0; attempt < 64; ++attempt, step = step.Next()) {
    const long double low = StepsIn(minimum, step);
    const long double high = StepsIn(maximum, step);
    if (std::fabs(low) > kMaxSteps || std::fabs(high) > kMaxSteps) return result;
    kLow = ends.MinimumFixed ? std::ceil(low) : std::floor(low);
    kHigh = ends.MaximumFixed ? std::floor(high) : std::ceil(high);
    // A free end that would lie beyond the largest double stays at the data's end.
    if (!ends.MinimumFixed && !std::isfinite(step.Tick(std::int64_t(kLow)))) {
      kLow = std::ceil(low);
      ends.MinimumFixed = true;
    }
    if (!ends.MaximumFixed && !std::isfinite(step.Tick(std::int64_t(kHigh)))) {
      kHigh = std::floor(high);
      ends.MaximumFixed = true;
    }
    const bool widened = !ends.MinimumFixed || !ends.MaximumFixed;
    if (!widened || kHigh - kLow <= static_cast<long double>(intervals)) break;
  }
  result.Step = static_cast<double>(step.Value());
  result.Minimum = ends.MinimumFixed ? minimum : step.Tick(std::int64_t(kLow));
  result.Maximum = ends.MaximumFixed ? maximum : step.Tick(std::int64_t(kHigh));
  for (auto k = std::int64_t(kLow); k <= std::int64_t(kHigh); ++k) {
    // A fixed end within rounding of a multiple may lie a hair inside it.
    const double tick = step.Tick(k);
    if (tick < result.Minimum || tick > result.Maximum) continue;
    if (!result.Values.empty() && !(tick > result.Values.back())) continue;
    result.Values.push_back(tick);
  }
  return result;
}

TLogTicks LogTicks(double minimum, double maximum, std::int64_t pixels, TRangeEnds ends,
                   std::int32_t spacing) {
  TLogTicks result;
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(minimum > 0.0) || !(maximum > 0.0)) {
    return result;
  }
  if (minimum > maximum) {
    std::swap(minimum, maximum);
    std::swap(ends.MinimumFixed, ends.MaximumFixed);
  }
  constexpr int kLowestDecade = -323;  // 1E-323, the smallest power of ten a double holds
  constexpr int kHighestDecade = 308;
  // Decades of the ends, whole where the end is a power of ten within rounding.
  const auto decadeOf = [](double x) {
    const long double d = std::log10(static_cast<long double>(x));
    const long double nearest = std::nearbyint(d);
    return std::fabs(d - nearest) < 1e-12L ? nearest : d;
  };
  const long double low = decadeOf(minimum);
  const long double high = decadeOf(maximum);
  auto kLow = static_cast<std::int64_t>(ends.MinimumFixed ? std::ceil(low) : std::floor(low));
  auto kHigh = static_cast<std::int64_t>(ends.MaximumFixed ? std::floor(high) : std::ceil(high));
  if (kLow == kHigh && low == high) {  // one power of ten: the decades either side
    --kLow;
    ++kHigh;
    ends = {};
  }
  const std::int64_t intervals = MaxIntervals(pixels, spacing);
  static constexpr std::array<std::int64_t, 3> kDecadeDigits{1, 2, 5};
  std::int64_t decadeStep = 1;
  std::int64_t first = kLow;
  std::int64_t last = kHigh;
  for (std::int64_t scale = 1, i = 0;; ++i) {
    decadeStep = kDecadeDigits[std::size_t(i % 3)] * scale;
    if (i % 3 == 2) scale *= 10;
    const auto floorTo = [&](std::int64_t k) {
      return (k >= 0 ? k / decadeStep : -((-k + decadeStep - 1) / decadeStep)) * decadeStep;
    };
    const auto ceilTo = [&](std::int64_t k) { return -floorTo(-k); };
    first = ends.MinimumFixed ? ceilTo(kLow) : floorTo(kLow);
    last = ends.MaximumFixed ? floorTo(kHigh) : ceilTo(kHigh);
    const long double span = (ends.MaximumFixed ? high : static_cast<long double>(last)) -
                             (ends.MinimumFixed ? low : static_cast<long double>(first));
    if (span / static_cast<long double>(decadeStep) <= static_cast<long double>(intervals) ||
        decadeStep > 1000) {
      break;
    }
  }
  // Widened ends stay within the powers of ten a double holds.
  const auto clampDecade = [](std::int64_t k) {
    return std::clamp<std::int64_t>(k, kLowestDecade, kHighestDecade);
  };
  result.DecadeStep = std::int32_t(decadeStep);
  result.Minimum = ends.MinimumFixed ? minimum : DecimalPower(int(clampDecade(first)));
  result.Maximum = ends.MaximumFixed ? maximum : DecimalPower(int(clampDecade(last)));
  result.Minimum = std::min(result.Minimum, minimum);
  result.Maximum = std::max(result.Maximum, maximum);
  for (std::int64_t k = first; k <= last; k += decadeStep) {
    if (k < kLowestDecade || k > kHighestDecade) continue;
    const double v = DecimalPower(int(k));
    if (v >= result.Minimum && v <= result.Maximum) result.Major.push_back(v);
  }
  const long double decades = std::log10(static_cast<long double>(result.Maximum)) -
                              std::log10(static_cast<long double>(result.Minimum));
  const long double pixelsPerDecade = decades > 0 ? pixels / decades : 0;
  const long double closestMinor = pixelsPerDecade * std::log10(10.0L / 9.0L);
  if (decadeStep == 1 && closestMinor >= kMinorTickSpacing) {
    const auto lowest = static_cast<std::int64_t>(std::floor(decadeOf(result.Minimum)));
    const auto highest = static_cast<std::int64_t>(std::floor(decadeOf(result.Maximum)));
    for (std::int64_t k = std::max<std::int64_t>(lowest, kLowestDecade);
         k <= std::min<std::int64_t>(highest, kHighestDecade); ++k) {
      for (std::int64_t m = 2; m <= 9; ++m) {
        const double v = DecimalValue(m, int(k));
        if (v >= result.Minimum && v <= result.Maximum) result.Minor.push_back(v);
      }
    }
  }
  return result;
}

std::vector<bool> ThinLabels(std::span<const TLabelExtent> labels, std::int64_t gap) {
  std::vector<bool> drawn(labels.size(), false);
  bool any = false;
  std::int64_t last = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!any || labels[i].Left > last) {
      drawn[i] = true;
      any = true;
      last = labels[i].Left + labels[i].Width + gap;
    }
  }
  return drawn;
}

std::string ShortenWithEllipsis(const std::string& text, std::int64_t maxWidth,
                                const TTextWidth& width) {
  if (width(text) <= maxWidth) return text;
  static const std::string kEllipsis = "\u2026";
  if (width(kEllipsis) > maxWidth) return {};
  // Cuts fall between UTF-8 characters: never before a continuation byte.
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
  }
  const auto shortened = [&](std::size_t cut) {
    std::string head = text.substr(0, cut);
    while (!head.empty() && static_cast<unsigned char>(head.back()) <= ' ') head.pop_back();
    return head + kEllipsis;
  };
  // The longest beginning that fits, by bisection over the cuts (widths grow with the text).
  std::size_t fits = 0;  // number of cuts known to fit
  std::size_t tooLong = cuts.size() + 1;
  while (tooLong - fits > 1) {
    const std::size_t mid = (fits + tooLong) / 2;
    if (width(shortened(cuts[mid - 1])) <= maxWidth) {
      fits = mid;
    } else {
      tooLong = mid;
    }
  }
  return fits == 0 ? kEllipsis : shortened(cuts[fits - 1]);
}

}  // namespace plume
