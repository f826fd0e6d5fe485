// Stacking of series values that share an X.
#include "chart/Stacking.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool Drawn(double x, double y) {
  return std::isfinite(x) && std::isfinite(y);
}

// The distinct X values of every drawn value, sorted, so that a value finds its column by a
// binary search. -0 and +0 are one X, as they compare equal.
class TColumns {
 public:
  explicit TColumns(std::span<const TStackInput> series) {
    for (const TStackInput& s : series) {
      for (std::size_t i = 0; i < s.X.size(); ++i) {
        if (Drawn(s.X[i], s.Y[i])) Keys_.push_back(s.X[i]);
      }
    }
    std::sort(Keys_.begin(), Keys_.end());
    Keys_.erase(std::unique(Keys_.begin(), Keys_.end()), Keys_.end());
  }
  std::size_t Count() const { return Keys_.size(); }
  std::size_t Of(double x) const {
    return std::size_t(std::lower_bound(Keys_.begin(), Keys_.end(), x) - Keys_.begin());
  }

 private:
  std::vector<double> Keys_;
};

}  // namespace

std::vector<std::vector<TStackSpan>> StackValues(std::span<const TStackInput> Series,
                                                 TStacking Mode) {
  std::vector<std::vector<TStackSpan>> spans(Series.size());
  if (Mode == stNone) {
    for (std::size_t s = 0; s < Series.size(); ++s) {
      spans[s].resize(Series[s].Y.size());
      for (std::size_t i = 0; i < Series[s].Y.size(); ++i) {
        const bool drawn = Drawn(Series[s].X[i], Series[s].Y[i]);
        spans[s][i] = drawn ? TStackSpan{0.0, Series[s].Y[i]} : TStackSpan{kNaN, kNaN};
      }
    }
    return spans;
  }

  const TColumns columns(Series);
  // Percent mode: the sum of the magnitudes at each X comes first.
  std::vector<double> total;
  if (Mode == stPercent) {
    total.assign(columns.Count(), 0.0);
    for (const TStackInput& s : Series) {
      for (std::size_t i = 0; i < s.X.size(); ++i) {
        if (Drawn(s.X[i], s.Y[i])) total[columns.Of(s.X[i])] += std::fabs(s.Y[i]);
      }
    }
  }
  std::vector<double> above(columns.Count(), 0.0), below(columns.Count(), 0.0);
  for (std::size_t s = 0; s < Series.size(); ++s) {
    const TStackInput& in = Series[s];
    spans[s].resize(in.Y.size());
    for (std::size_t i = 0; i < in.Y.size(); ++i) {
      if (!Drawn(in.X[i], in.Y[i])) {
        spans[s][i] = TStackSpan{kNaN, kNaN};
        continue;
      }
      const std::size_t c = columns.Of(in.X[i]);
      double y = in.Y[i];
      if (Mode == stPercent) y = total[c] > 0.0 ? y / total[c] * 100.0 : 0.0;
      // A sum beyond the range of a double would give an infinite band: it stays at the last
      // finite height instead.
      double& level = y < 0.0 ? below[c] : above[c];
      const double top = std::isfinite(level + y) ? level + y : level;
      spans[s][i] = TStackSpan{level, top};
      level = top;
    }
  }
  return spans;
}

bool StackRange(const std::vector<std::vector<TStackSpan>>& Spans, double& Minimum,
                double& Maximum) {
  bool any = false;
  double lo = 0.0, hi = 0.0;
  for (const auto& series : Spans) {
    for (const TStackSpan& span : series) {
      if (std::isnan(span.Base)) continue;
      const double a = std::min(span.Base, span.Top), b = std::max(span.Base, span.Top);
      lo = any ? std::min(lo, a) : a;
      hi = any ? std::max(hi, b) : b;
      any = true;
    }
  }
  if (any) {
    Minimum = lo;
    Maximum = hi;
  }
  return any;
}
