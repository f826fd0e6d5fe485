#pragma once
/// @file
/// The pixels of one series' drawn values, column by column, for finding the value nearest to a
/// pixel without looking at every value.
///
/// A dense series puts thousands of values into one pixel column, most of them on pixels that
/// other values already cover; only the first value on each pixel can be the answer (ties go to
/// the lower index). So the index keeps, for every column of the plot, the distinct rows the
/// series covers there, ascending, each with the first value on it: at most one entry per pixel
/// of the plot however many values there are. Built in one pass over the values plus one over
/// the columns; a query looks at the columns within reach outwards from the pointer and, in
/// each, at the two rows next to the pointer's (a binary search), and stops at the first column
/// farther than the best value found.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "chart/ChartLayout.h"
#include "platform/base/Types.h"

class TPlumeSeries;

namespace plume::engine {

/// The drawn pixels of one series, column by column, for nearest-value queries.
class TValueIndex {
 public:
  /// The values of `series` that `layout` placed and that lie inside `plot` (edges included).
  TValueIndex(const TPlumeSeries& series, const TSeriesLayout& layout, const TRect& plot);
  /// The values first, first + 1, ... of `series` at `pixels` (one each) that lie inside `plot`.
  TValueIndex(const TPlumeSeries& series, std::span<const TPoint> pixels, std::size_t first,
              const TRect& plot);
  /// The values of `series` in the placed range of its entry in `layout`, whose X values
  /// ascend, at the pixels a full layout gives them, that lie inside the layout's plot: for a
  /// line the layout placed by columns (TSeriesLayout::Reduced). One pass in the order of the
  /// values, which is the order of the columns.
  TValueIndex(const TPlumeSeries& series, const TChartLayout& layout);

  /// The best candidate so far: squared pixel distance and value index.
  struct TBest {
    std::int64_t Distance2;  ///< squared pixel distance of the candidate
    std::size_t Index;       ///< the candidate's value index in its series
    bool Found = false;      ///< whether there is a candidate
  };

  /// Improves `best` with this series' nearest value at squared distance at most
  /// best.Distance2 from (X, Y): a nearer one, or an equally near one of lower index. Returns
  /// whether it did.
  bool Nearest(std::int32_t X, std::int32_t Y, TBest& best) const;

  /// Sets `best` to the value in the column nearest to X (within MaxColumns) that holds any,
  /// of its values the one nearest to row Y, of equally near ones the lowest index; Distance2
  /// is then the squared row distance. Returns whether there is one.
  bool NearestInColumns(std::int32_t X, std::int32_t Y, std::int32_t MaxColumns, TBest& best) const;

  /// The number of distinct pixels held.
  std::size_t size() const { return Entries_.size(); }

 private:
  // Improves `best` with the entries of `column` next to row Y, at column distance dx.
  bool InColumn(std::int64_t column, std::int64_t dx, std::int32_t Y, TBest& best) const;

  struct TEntry {
    std::int32_t Row;
    std::size_t Index;
  };
  std::int32_t Left_ = 0;                 // the plot's first column
  std::vector<std::size_t> ColumnStart_;  // entries of column Left_ + c: [c], [c + 1])
  std::vector<TEntry> Entries_;           // by column, then by row
};

}  // namespace plume::engine
