#pragma once
// Placing a dense solid line column by column: of each pixel column's run of values only the
// points the column reduction keeps (chart/ColumnReduction.h) are placed, found without
// placing the others.
//
// The X values ascend and the column of an X never falls as X grows, so a column's run of
// values ends where binary search finds the first value of a later column. The row of a Y never
// falls, or never rises, as Y grows, so the run's lowest and highest rows are the rows of its
// smallest and largest Y, which the block summaries give (chart/ValueSummary.h), and the first
// value on each of those rows is found in the first block that reaches it. A run with values
// that break the line (not plotted, or without a row on a logarithmic axis) and a short run are
// placed value by value, as the painting of every value would feed them to the reduction; so
// the points are exactly those that reduction gives, and draw exactly its pixels.
//
// The markers of such a line, where asked for, are found column by column as well
// (chart/LastMarkers.h): going back through a column, a whole block of values is passed over
// when every position its rows can reach is taken already.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "chart/ChartLayout.h"
#include "chart/ColumnReduction.h"
#include "chart/LastMarkers.h"
#include "chart/PlumeChart.h"
#include "chart/ValueSummary.h"

namespace plume::engine {

namespace columns_detail {

// Runs shorter than this are placed value by value: finding their points costs more.
constexpr std::size_t kDenseRun = 16;

// The end of the run of values from Index that share column Column: the first index after it,
// below End, of a later column, or End. Guess is the length of the run before.
template <class TMap>
std::size_t RunEnd(const TPlumeSeries& series, const TMap& map, std::size_t Index, std::size_t End,
                   std::int32_t Column, std::size_t Guess) {
  const auto beyond = [&](std::size_t k) { return map.Column(series.Stored(k).X) > Column; };
  // Runs of equal length follow one another where X grows evenly.
  if (Guess > 1 && Index + Guess < End && !beyond(Index + Guess - 1) && beyond(Index + Guess)) {
    return Index + Guess;
  }
  std::size_t low = Index + 1;  // every value before low is in the column
  std::size_t high = End;       // high is End or of a later column
  for (std::size_t step = std::max<std::size_t>(Guess, 1); low < End; step *= 2) {
    const std::size_t probe = End - low > step ? low + step - 1 : End - 1;
    if (beyond(probe)) {
      high = probe;
      break;
    }
    low = probe + 1;
  }
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (beyond(mid)) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low;
}

// The first index in [Begin, End) whose row is Target, the lowest or highest row of those
// plotted values; End when there is none.
template <class TMap>
std::size_t FirstOnRow(const TPlumeSeries& series, const TValueSummary& summary, const TMap& map,
                       std::size_t Begin, std::size_t End, std::int32_t Target) {
  const auto scan = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      if (map.Row(series.Stored(k).Y) == Target) return k;
    }
    return to;
  };
  constexpr std::size_t B = TValueSummary::BlockSize;
  const std::size_t firstBlock = (Begin + B - 1) / B;
  const std::size_t endBlock = std::min(End / B, summary.Count() / B);
  if (firstBlock >= endBlock) {
    const std::size_t k = scan(Begin, End);
    return k;
  }
  if (const std::size_t k = scan(Begin, firstBlock * B); k < firstBlock * B) return k;
  for (std::size_t b = firstBlock; b < endBlock; ++b) {
    const TValueSummary::TBlock& block = summary.Block(b);
    const std::int32_t r1 = map.Row(block.MinY), r2 = map.Row(block.MaxY);
    // Every row of the block lies between these; Target, an extreme of the run, is one of
    // them exactly when a value of the block lies on it.
    if (Target < std::min(r1, r2) || Target > std::max(r1, r2)) continue;
    if (const std::size_t k = scan(b * B, (b + 1) * B); k < (b + 1) * B) return k;
  }
  return scan(endBlock * B, End);
}

// Visits the values [Begin, End), all of one column started on Markers, from the last to the
// first, for their markers; a complete block of the summary whose rows are all taken adds
// nothing and is passed over.
template <class TMap>
void MarkColumn(const TPlumeSeries& series, const TValueSummary& summary, const TMap& map,
                std::size_t Begin, std::size_t End, TLastMarkers& Markers) {
  constexpr std::size_t B = TValueSummary::BlockSize;
  const std::size_t blocks = summary.Count() / B;
  for (std::size_t k = End; k > Begin;) {
    const std::size_t b = (k - 1) / B;
    const std::size_t from = std::max(Begin, b * B);
    if (from == b * B && k == (b + 1) * B && b < blocks) {
      const TValueSummary::TBlock& block = summary.Block(b);
      // Nothing of the block is plotted, or every position its rows reach is taken.
      if (!(block.MinY <= block.MaxY) ||
          (map.HasRow(block.MinY) && Markers.Covered(map.Row(block.MinY), map.Row(block.MaxY)))) {
        k = from;
        continue;
      }
    }
    // The values [from, k), at most a block, lie in one chunk of the series or two.
    const std::span<const TPlumeSeries::TStoredValue> first = series.ChunkFrom(from, k);
    const std::span<const TPlumeSeries::TStoredValue> second =
        first.size() < k - from ? series.ChunkFrom(from + first.size(), k) : first.last(0);
    for (const auto part : {second, first}) {
      for (std::size_t j = part.size(); j-- > 0;) {
        const TPlumeSeries::TStoredValue& v = part[j];
        if (!TPlumeSeries::IsPlotted(v) || !map.HasRow(v.Y)) continue;
        if (Markers.Add(map.Row(v.Y))) return;
      }
    }
    k = from;
  }
}

}  // namespace columns_detail

// Places the values [Begin, End) of series, whose X values ascend, as the points that the
// column reduction of a solid line through them keeps: Placed.Line, with the lines that start
// anew after a gap at Placed.LineStarts. Map gives a value's column (Column(X), never falling
// as X grows) and row (HasRow(Y), Row(Y), never falling or never rising as Y grows); Omitted
// counts the plotted values without a row. Summary must hold the series' values. With
// Markers, the markers of the values that draw the pixels of every value's marker are added
// to it, in drawing order.
template <class TMap>
void PlaceColumns(const TPlumeSeries& series, std::size_t Begin, std::size_t End,
                  const TValueSummary& summary, const TMap& map, TSeriesLayout& Placed,
                  std::int32_t& Omitted, TLastMarkers* Markers = nullptr) {
  using namespace columns_detail;
  Placed.Line.clear();
  Placed.LineStarts.clear();
  TColumnReducer reducer(Placed.Line);
  bool open = false;  // a line runs and the next point joins it
  const auto add = [&](TPoint p) {
    if (!open) {
      Placed.LineStarts.push_back(Placed.Line.size());
      open = true;
    }
    reducer.Add(p);
  };
  const auto lineBreaks = [&] {
    if (!open) return;
    reducer.Finish();
    open = false;
  };
  const auto one = [&](std::size_t k, std::int32_t column) {
    const TPlumeSeries::TStoredValue& v = series.Stored(k);
    if (!TPlumeSeries::IsPlotted(v)) {
      lineBreaks();
    } else if (!map.HasRow(v.Y)) {
      ++Omitted;
      lineBreaks();
    } else {
      add(TPoint{column, map.Row(v.Y)});
    }
  };
  std::size_t guess = 1;
  for (std::size_t i = Begin; i < End;) {
    // Every value of the run, plotted or not, has the column of its X.
    const std::int32_t column = map.Column(series.Stored(i).X);
    const std::size_t end = RunEnd(series, map, i, End, column, guess);
    guess = end - i;
    bool valueByValue = end - i < kDenseRun;
    TValueSpan span;
    if (!valueByValue) {
      span = summary.Span(series, i, end);
      valueByValue = span.Unplotted > 0 || !map.HasRow(span.MinY);
    }
    // The run's markers, on the rows the summary gives where it was asked; a run with nothing
    // plotted has none.
    const bool summed = end - i >= kDenseRun;
    if (Markers != nullptr && !(summed && !(span.MinY <= span.MaxY))) {
      const bool started =
          summed && map.HasRow(span.MinY)
              ? Markers->StartColumn(column, map.Row(span.MinY), map.Row(span.MaxY))
              : Markers->StartColumn(column);
      if (started) {
        MarkColumn(series, summary, map, i, end, *Markers);
        Markers->EndColumn();
      }
    }
    std::size_t top = end, bottom = end;
    if (!valueByValue) {
      const std::int32_t rowOfMin = map.Row(span.MinY), rowOfMax = map.Row(span.MaxY);
      top = FirstOnRow(series, summary, map, i, end, std::min(rowOfMin, rowOfMax));
      bottom = FirstOnRow(series, summary, map, i, end, std::max(rowOfMin, rowOfMax));
      // Found always, unless the rows are not monotone in Y after all.
      valueByValue = top == end || bottom == end;
    }
    if (valueByValue) {
      for (std::size_t k = i; k < end; ++k) one(k, column);
      i = end;
      continue;
    }
    // The run's first value, its first values on the lowest and the highest row, in the
    // order they come, and its last value: the reduction keeps what it keeps of all of them.
    const std::size_t keep[4] = {i, std::min(top, bottom), std::max(top, bottom), end - 1};
    for (std::size_t n = 0; n < 4; ++n) {
      if (n > 0 && keep[n] == keep[n - 1]) continue;
      add(TPoint{column, map.Row(series.Stored(keep[n]).Y)});
    }
    i = end;
  }
  lineBreaks();
}

}  // namespace plume::engine
