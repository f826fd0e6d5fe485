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

namespace {

// A run of drawn values between gaps, in ascending X (equal X in the order added), as the
// positions of its values in their series.
struct TAreaRun {
  const TStackInput* Series = nullptr;
  std::vector<std::size_t> Index;
  std::size_t Size() const { return Index.size(); }
  double X(std::size_t k) const { return Series->X[Index[k]]; }
  double Y(std::size_t k) const { return Series->Y[Index[k]]; }
};

std::vector<TAreaRun> AreaRuns(const TStackInput& s) {
  std::vector<TAreaRun> runs;
  std::size_t i = 0;
  while (i < s.X.size()) {
    if (!Drawn(s.X[i], s.Y[i])) {
      ++i;
      continue;
    }
    TAreaRun& run = runs.emplace_back();
    run.Series = &s;
    for (; i < s.X.size() && Drawn(s.X[i], s.Y[i]); ++i) run.Index.push_back(i);
    std::stable_sort(run.Index.begin(), run.Index.end(),
                     [&](std::size_t a, std::size_t b) { return s.X[a] < s.X[b]; });
  }
  return runs;
}

// The union of the X values, sorted, with the levels of the stack so far just left and just
// right of each.
struct TUnion {
  std::vector<double> X;
  std::vector<double> Levels[2][2];  // [side: 0 left, 1 right][0 above zero, 1 below]
  std::vector<double> Total[2];      // percent mode: the magnitudes at each X and side
  std::size_t Of(double x) const {
    return std::size_t(std::lower_bound(X.begin(), X.end(), x) - X.begin());
  }
};

// The run's own value at each X of the union within its range, just left (at a value: the
// first of that X) and just right (the last of that X), with the values at exactly that X
// (First .. End in the run).
struct TRunPoint {
  std::size_t K;  // position in the union
  double Left, Right;
  std::size_t First, End;
  bool AtStart, AtEnd;  // K is the run's first or last X
  // What the run adds to the stack there: nothing left of its first X, right of its last.
  double AddedLeft() const { return AtStart ? 0.0 : Left; }
  double AddedRight() const { return AtEnd ? 0.0 : Right; }
};

template <class Visit>
void WalkRun(const TAreaRun& run, const TUnion& u, Visit visit) {
  const std::size_t n = run.Size();
  const std::size_t from = u.Of(run.X(0)), to = u.Of(run.X(n - 1));
  std::size_t lo = 0;
  for (std::size_t k = from; k <= to; ++k) {
    const double x = u.X[k];
    while (lo < n && run.X(lo) < x) ++lo;
    std::size_t hi = lo;
    while (hi < n && run.X(hi) == x) ++hi;
    if (hi > lo) {
      visit(TRunPoint{k, run.Y(lo), run.Y(hi - 1), lo, hi, k == from, k == to});
      continue;
    }
    // Between the run's values lo - 1 and lo (lo > 0: the run's first X is in the union).
    const double x0 = run.X(lo - 1), x1 = run.X(lo), y0 = run.Y(lo - 1), y1 = run.Y(lo);
    const double y = static_cast<double>(
        y0 + (static_cast<long double>(y1) - y0) *
                 ((static_cast<long double>(x) - x0) / (static_cast<long double>(x1) - x0)));
    visit(TRunPoint{k, y, y, lo, lo, false, false});
  }
}

double Add(double level, double y) {
  return std::isfinite(level + y) ? level + y : level;
}

constexpr std::size_t kOutlineBudget = std::size_t(1) << 22;

// The runs' outlines through their own values alone, with the bands of StackValues.
std::vector<TAreaStack> StackAtOwnX(std::span<const TStackInput> series, TStacking mode,
                                    const std::vector<std::vector<TAreaRun>>& runs) {
  std::vector<std::vector<TStackSpan>> spans = StackValues(series, mode);
  std::vector<TAreaStack> out(series.size());
  for (std::size_t s = 0; s < series.size(); ++s) {
    for (const TAreaRun& run : runs[s]) {
      if (run.Size() < 2) continue;
      std::vector<TAreaStackPoint>& outline = out[s].Runs.emplace_back();
      for (std::size_t k = 0; k < run.Size(); ++k) {
        const TStackSpan& span = spans[s][run.Index[k]];
        outline.push_back(TAreaStackPoint{run.X(k), span.Base, span.Top});
      }
    }
    out[s].Values = std::move(spans[s]);
  }
  return out;
}

}  // namespace

std::vector<TAreaStack> StackAreas(std::span<const TStackInput> Series, TStacking Mode) {
  std::vector<TAreaStack> out(Series.size());
  std::vector<std::vector<TAreaRun>> runs;
  TUnion u;
  for (std::size_t s = 0; s < Series.size(); ++s) {
    runs.push_back(AreaRuns(Series[s]));
    out[s].Values.assign(Series[s].Y.size(), TStackSpan{kNaN, kNaN});
    for (const TAreaRun& run : runs.back()) {
      for (std::size_t k = 0; k < run.Size(); ++k) u.X.push_back(run.X(k));
    }
  }
  const std::size_t values = u.X.size();
  std::sort(u.X.begin(), u.X.end());
  u.X.erase(std::unique(u.X.begin(), u.X.end()), u.X.end());
  // Every run has a point at each X of the union in its range: many series whose X interleave
  // would make that the series count times the values. Beyond a budget the runs stack at their
  // own X only, pairing values of exactly equal X (StackValues).
  std::size_t points = 0;
  for (const auto& list : runs) {
    for (const TAreaRun& run : list) points += u.Of(run.X(run.Size() - 1)) - u.Of(run.X(0)) + 1;
  }
  if (points > std::max(4 * values, kOutlineBudget)) return StackAtOwnX(Series, Mode, runs);
  for (auto& side : u.Levels) {
    for (auto& levels : side) levels.assign(u.X.size(), 0.0);
  }
  if (Mode == stPercent) {
    for (auto& total : u.Total) total.assign(u.X.size(), 0.0);
    for (const auto& list : runs) {
      for (const TAreaRun& run : list) {
        WalkRun(run, u, [&](const TRunPoint& p) {
          u.Total[0][p.K] += std::fabs(p.AddedLeft());
          u.Total[1][p.K] += std::fabs(p.AddedRight());
        });
      }
    }
  }
  const auto share = [&](double y, int side, std::size_t k) {
    if (Mode != stPercent) return y;
    const double total = u.Total[side][k];
    return total > 0.0 ? y / total * 100.0 : 0.0;
  };
  const auto point = [&](double x, int side, std::size_t k, double own) {
    const double y = share(own, side, k);
    if (Mode == stNone) return TAreaStackPoint{x, 0.0, y};
    const double level = u.Levels[side][y < 0.0 ? 1 : 0][k];
    return TAreaStackPoint{x, level, Add(level, y)};
  };
  for (std::size_t s = 0; s < Series.size(); ++s) {
    for (const TAreaRun& run : runs[s]) {
      std::vector<TAreaStackPoint> outline;
      WalkRun(run, u, [&](const TRunPoint& p) {
        // At the run's first X only what lies right of it counts below, at its last only what
        // lies left of it.
        const int leftSide = p.AtStart ? 1 : 0, rightSide = p.AtEnd ? 0 : 1;
        const TAreaStackPoint a = point(u.X[p.K], leftSide, p.K, p.Left);
        const TAreaStackPoint b = point(u.X[p.K], rightSide, p.K, p.Right);
        outline.push_back(a);
        if (b.Base != a.Base || b.Top != a.Top) outline.push_back(b);
        for (std::size_t v = p.First; v < p.End; ++v) {
          const TAreaStackPoint& at = v == p.First ? a : b;
          out[s].Values[run.Index[v]] = TStackSpan{at.Base, at.Top};
        }
      });
      if (run.Size() >= 2) out[s].Runs.push_back(std::move(outline));
    }
    if (Mode == stNone) continue;
    for (const TAreaRun& run : runs[s]) {
      WalkRun(run, u, [&](const TRunPoint& p) {
        for (int side = 0; side < 2; ++side) {
          const double y = share(side == 0 ? p.AddedLeft() : p.AddedRight(), side, p.K);
          double& level = u.Levels[side][y < 0.0 ? 1 : 0][p.K];
          level = Add(level, y);
        }
      });
    }
  }
  return out;
}
