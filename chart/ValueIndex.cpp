// The per-column pixel index of a series' drawn values.

#include "chart/ValueIndex.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <span>

#include "chart/PlumeChart.h"

namespace plume::engine {

namespace {

bool Inside(const TPoint& p, const TRect& plot) {
  return p.X >= plot.Left && p.X <= plot.Right && p.Y >= plot.Top && p.Y <= plot.Bottom;
}

}  // namespace

// Of a partial layout only the placed values can lie inside.
static std::span<const TPoint> PlacedPixels(const TPlumeSeries& series,
                                            const TSeriesLayout& layout) {
  const std::size_t end =
      layout.PlacedEndOf(std::min(layout.Pixels.size(), series.Values().size()));
  return std::span<const TPoint>(layout.Pixels)
      .first(end)
      .subspan(std::min(layout.PlacedBegin, end));
}

TValueIndex::TValueIndex(const TPlumeSeries& series, const TSeriesLayout& layout, const TRect& plot)
    : TValueIndex(series, PlacedPixels(series, layout), layout.PlacedBegin, plot) {}

TValueIndex::TValueIndex(const TPlumeSeries& series, std::span<const TPoint> pixels,
                         std::size_t first, const TRect& plot) {
  Left_ = plot.Left;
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
    if (drawn(i)) ++start[std::size_t(pixel(i).X - plot.Left) + 1];
  }
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<std::size_t> byColumn(start.back());
  {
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
      if (mark == c + 1) continue;
      mark = c + 1;
      Entries_.push_back({row, i});
    }
    std::sort(Entries_.begin() + std::ptrdiff_t(ColumnStart_[c]), Entries_.end(),
              [](const TEntry& a, const TEntry& b) { return a.Row < b.Row; });
  }
  ColumnStart_.back() = Entries_.size();
  Entries_.shrink_to_fit();
}

bool TValueIndex::InColumn(std::int64_t column, std::int64_t dx, std::int32_t Y,
                           TBest& best) const {
  const std::int64_t c = column - Left_;
  if (c < 0 || c + 1 >= std::int64_t(ColumnStart_.size())) return false;
  const auto first = Entries_.begin() + std::ptrdiff_t(ColumnStart_[std::size_t(c)]);
  const auto last = Entries_.begin() + std::ptrdiff_t(ColumnStart_[std::size_t(c) + 1]);
  const auto at =
      std::lower_bound(first, last, Y, [](const TEntry& e, std::int32_t y) { return e.Row < y; });
  bool improved = false;
  auto consider = [&](const TEntry& e) {
    const std::int64_t dy = std::int64_t(e.Row) - Y;
    const std::int64_t d2 = dx * dx + dy * dy;
    if (d2 > best.Distance2) return;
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
    InColumn(std::int64_t(X) - dx, 0, Y, best);
    if (dx != 0) InColumn(std::int64_t(X) + dx, 0, Y, best);
  }
  return best.Found;
}

}  // namespace plume::engine
