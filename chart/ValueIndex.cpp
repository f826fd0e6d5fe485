// The per-column pixel index of a series' drawn values.

#include "chart/ValueIndex.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <span>

#include "chart/LayoutSteps.h"
#include "chart/PlumeChart.h"

namespace plume::engine {

namespace {

// Builds and queries a compact table of drawn pixels, with Entries_ holding all columns back to
// back and ColumnStart_ holding one offset more than there are columns. The general constructor
// sorts values into columns by counting. The layout constructor streams values whose columns
// already ascend and hands over to the general one if a column goes back. Both queries go through
// InColumn, which only replaces a candidate by a better one. An empty plot leaves no entries, so
// every query on it finds nothing.
bool Inside(const TPoint& p, const TRect& plot) {
  return p.X >= plot.Left && p.X <= plot.Right && p.Y >= plot.Top && p.Y <= plot.Bottom;
}

}  // namespace

// Of a partial layout only the placed values can lie inside.
static std::span<const TPoint> PlacedPixels(const TPlumeSeries& series,
                                            const TSeriesLayout& layout) {
  const std::size_t end =
      layout.PlacedEndOf(std::min(layout.Pixels.size(), series.Values().size()));
  // Clamping the offset to `end` keeps subspan within its range: a placed range that starts past
  // the end gives an empty span.
  return std::span<const TPoint>(layout.Pixels)
      .first(end)
      .subspan(std::min(layout.PlacedBegin, end));
}

TValueIndex::TValueIndex(const TPlumeSeries& series, const TSeriesLayout& layout, const TRect& plot)
    : TValueIndex(series, PlacedPixels(series, layout), layout.PlacedBegin, plot) {}

TValueIndex::TValueIndex(const TPlumeSeries& series, std::span<const TPoint> pixels,
                         std::size_t first, const TRect& plot) {
  Left_ = plot.Left;
  // Widened to 64 bits before subtracting, so distant edges cannot overflow. Both edges belong to
  // the plot: Left 10 and Right 19 make 10 columns and 11 offsets.
  const std::int64_t width = std::int64_t(plot.Right) - plot.Left + 1;
  const std::int64_t height = std::int64_t(plot.Bottom) - plot.Top + 1;
  ColumnStart_.assign(std::size_t(std::max<std::int64_t>(width, 0)) + 1, 0);
  if (width <= 0 || height <= 0) return;

  const std::size_t count = first + pixels.size();
  const auto pixel = [&](std::size_t i) { return pixels[i - first]; };
  auto drawn = [&](std::size_t i) {
    return TPlumeSeries::IsPlotted(series.Stored(i)) && Inside(pixel(i), plot);
  };

  // Counting sort by column; within a column the values stay in index order.
  std::vector<std::size_t> start(ColumnStart_.size(), 0);
  for (std::size_t i = first; i < count; ++i) {
    // Counted one slot further on, so that the running sum below turns counts into starts: values
    // in columns 0, 0 and 2 of three give 0, 2, 0, 1 and then 0, 2, 2, 3.
    if (drawn(i)) ++start[std::size_t(pixel(i).X - plot.Left) + 1];
  }
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<std::size_t> byColumn(start.back());
  {
    // A copy serves as the write positions, because `start` must still delimit the columns in the
    // pass after this one.
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = first; i < count; ++i) {
      if (drawn(i)) byColumn[next[std::size_t(pixel(i).X - plot.Left)]++] = i;
    }
  }

  // Per column, the first value on each row, rows ascending. `seen` marks the rows taken in
  // the current column by the column's number plus one, so it is never cleared.
  std::vector<std::size_t> seen(std::size_t(height), 0);
  for (std::size_t c = 0; c + 1 < start.size(); ++c) {
    ColumnStart_[c] = Entries_.size();
    for (std::size_t k = start[c]; k < start[c + 1]; ++k) {
      const std::size_t i = byColumn[k];
      const std::int32_t row = pixel(i).Y;
      std::size_t& mark = seen[std::size_t(row - plot.Top)];
      // Values come in index order, so the one already kept for this row has the lower index and
      // later ones are dropped.
      if (mark == c + 1) continue;
      mark = c + 1;
      Entries_.push_back({row, i});
    }
    // InColumn's binary search needs ascending rows. No row occurs twice in a column, so the order
    // of equal elements does not matter.
    std::sort(Entries_.begin() + std::ptrdiff_t(ColumnStart_[c]), Entries_.end(),
              [](const TEntry& a, const TEntry& b) { return a.Row < b.Row; });
  }
  ColumnStart_.back() = Entries_.size();
  Entries_.shrink_to_fit();
}

TValueIndex::TValueIndex(const TPlumeSeries& series, const TChartLayout& layout) {
  const TRect& plot = layout.PlotRect;
  const TSeriesLayout& placed = layout.Series[series.Position()];
  Left_ = plot.Left;
  const std::int64_t width = std::int64_t(plot.Right) - plot.Left + 1;
  const std::int64_t height = std::int64_t(plot.Bottom) - plot.Top + 1;
  ColumnStart_.assign(std::size_t(std::max<std::int64_t>(width, 0)) + 1, 0);
  if (width <= 0 || height <= 0) return;
  const std::size_t end = placed.PlacedEndOf(std::min(placed.ValueCount, series.Values().size()));
  const std::size_t first = std::min(placed.PlacedBegin, end);
  // Outside every plot: a value without a place.
  constexpr TPoint kNowhere{std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::min()};

  // As the general constructor, column by column; the columns come in order. `seen` marks the
  // rows taken in a column by the column's number plus one.
  std::vector<std::size_t> seen(std::size_t(height), 0);
  std::int64_t column = -1;  // the column being filled
  const auto finishColumn = [&] {
    if (column < 0) return;
    std::sort(Entries_.begin() + std::ptrdiff_t(ColumnStart_[std::size_t(column)]), Entries_.end(),
              [](const TEntry& a, const TEntry& b) { return a.Row < b.Row; });
  };
  constexpr std::size_t kBatch = 4096;
  // Pixels are computed a batch at a time, so this buffer stays at 4096 points at most however
  // long the series is.
  std::vector<TPoint> pixels(std::min(kBatch, end - first));
  for (std::size_t at = first; at < end; at += kBatch) {
    const std::size_t n = std::min(kBatch, end - at);
    plume::chart::detail::PixelsOf(layout, series, at, at + n, kNowhere, pixels.data());
    for (std::size_t k = 0; k < n; ++k) {
      const TPoint p = pixels[k];
      if (!Inside(p, plot) || !TPlumeSeries::IsPlotted(series.Stored(at + k))) continue;
      const std::int64_t c = std::int64_t(p.X) - plot.Left;
      if (c != column) {
        if (c < column) {  // the X values do not ascend after all: the general way
          // Earlier batches are overwritten by now, so the pixels of the whole range are computed
          // again. The assignment then replaces the partly filled table.
          std::vector<TPoint> all(end - first);
          plume::chart::detail::PixelsOf(layout, series, first, end, kNowhere, all.data());
          *this = TValueIndex(series, all, first, plot);
          return;
        }
        // The finished column must be sorted before the next one adds entries, since the sort runs
        // to the end of Entries_.
        finishColumn();
        // Skipped columns get the same start as the new one and so are empty: going from column 2
        // to 5 sets the starts of 3, 4 and 5.
        for (std::int64_t d = column + 1; d <= c; ++d)
          ColumnStart_[std::size_t(d)] = Entries_.size();
        column = c;
      }
      std::size_t& mark = seen[std::size_t(p.Y - plot.Top)];
      if (mark == std::size_t(column) + 1) continue;
      mark = std::size_t(column) + 1;
      Entries_.push_back({p.Y, at + k});
    }
  }
  finishColumn();
  // Closes the last filled column and leaves those after it empty. Without any value `column` is
  // still -1, and every offset becomes 0.
  for (std::size_t d = std::size_t(column + 1); d < ColumnStart_.size(); ++d) {
    ColumnStart_[d] = Entries_.size();
  }
  Entries_.shrink_to_fit();
}

bool TValueIndex::InColumn(std::int64_t column, std::int64_t dx, std::int32_t Y,
                           TBest& best) const {
  const std::int64_t c = column - Left_;
  // The last offset only ends the last column and is no column itself, hence c + 1.
  if (c < 0 || c + 1 >= std::int64_t(ColumnStart_.size())) return false;
  const auto first = Entries_.begin() + std::ptrdiff_t(ColumnStart_[std::size_t(c)]);
  const auto last = Entries_.begin() + std::ptrdiff_t(ColumnStart_[std::size_t(c) + 1]);
  // Finds the first row at or below Y on the screen; the entry before it is the nearest above.
  // With rows 3, 8, 12 and Y 9 the candidates are 12 and 8, and 8 wins.
  const auto at =
      std::lower_bound(first, last, Y, [](const TEntry& e, std::int32_t y) { return e.Row < y; });
  bool improved = false;
  auto consider = [&](const TEntry& e) {
    const std::int64_t dy = std::int64_t(e.Row) - Y;
    const std::int64_t d2 = dx * dx + dy * dy;
    if (d2 > best.Distance2) return;
    // A tie is refused only against a real candidate. Before one is found, Distance2 is just the
    // reach, and a value exactly at that distance counts.
    if (d2 == best.Distance2 && best.Found && e.Index >= best.Index) return;
    best.Distance2 = d2;
    best.Index = e.Index;
    best.Found = true;
    improved = true;
  };
  if (at != last) consider(*at);
  if (at != first) consider(*(at - 1));
  return improved;
}

bool TValueIndex::Nearest(std::int32_t X, std::int32_t Y, TBest& best) const {
  bool improved = false;
  const std::int64_t right = Left_ + std::int64_t(ColumnStart_.size()) - 1;  // one past
  // The limit shrinks with each improvement: from 100, a hit at dx 2 and one row away sets it to
  // 5, and dx 3 (9) ends the search.
  for (std::int64_t dx = 0; dx * dx <= best.Distance2; ++dx) {
    improved |= InColumn(std::int64_t(X) + dx, dx, Y, best);
    if (dx != 0) improved |= InColumn(std::int64_t(X) - dx, dx, Y, best);
    // Columns beyond both ends of the plot hold nothing.
    if (std::int64_t(X) - dx < Left_ && std::int64_t(X) + dx >= right) break;
  }
  return improved;
}

bool TValueIndex::NearestInColumns(std::int32_t X, std::int32_t Y, std::int32_t MaxColumns,
                                   TBest& best) const {
  best = TBest{std::numeric_limits<std::int64_t>::max(), 0};
  // The row distance decides within the nearest columns, then the index.
  for (std::int64_t dx = 0; dx <= MaxColumns && !best.Found; ++dx) {
    // Passes 0 as the column distance, so the columns on both sides compete by row distance alone.
    // Both are examined before the loop tests Found, so the left one gets no preference.
    InColumn(std::int64_t(X) - dx, 0, Y, best);
    if (dx != 0) InColumn(std::int64_t(X) + dx, 0, Y, best);
  }
  return best.Found;
}

}  // namespace plume::engine
