#pragma once
// The column reduction of a dense line: the pixels a line through many points covers, kept by
// at most four of its points per pixel column.
//
// A line drawn through points P0, P1, ... on the raster surface covers, inside one run of
// consecutive points that share a pixel column, exactly the column's rows from the lowest to
// the highest point of the run: the steps within the run are vertical, one after the other.
// The step out of the run starts at its last point. So the run's first point, its lowest and
// highest points (in the order they came) and its last point draw the same pixels as all of
// them, with a solid pen of any width (the pen covers the same square around every pixel).
// A dashed pen does not: its pattern follows the length drawn.
//
// Runs are consecutive points of equal X, so values in any order reduce correctly; ordered
// values on a plot of W columns come out as at most 4 W points however many went in.

#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

namespace plume::engine {

class TColumnReducer {
 public:
  // The reduced points are appended to `out`, in drawing order. Points already there are
  // final: the caller may draw and clear `out` between calls to Add.
  explicit TColumnReducer(std::vector<TPoint>& out) : Out_(out) {}

  // The next point of the line.
  void Add(TPoint p) {
    if (Count_ > 0 && p.X == First_.X) {
      if (p.Y < Low_.Y) {
        Low_ = p;
        LowAt_ = Count_;
      }
      if (p.Y > High_.Y) {
        High_ = p;
        HighAt_ = Count_;
      }
      Last_ = p;
      ++Count_;
      return;
    }
    Finish();
    First_ = Low_ = High_ = Last_ = p;
    LowAt_ = HighAt_ = 0;
    Count_ = 1;
  }

  // Ends the line (before a gap, or at its end): the open column is written out. The next
  // point added starts a new line.
  void Finish();

 private:
  std::vector<TPoint>& Out_;
  TPoint First_, Low_, High_, Last_;
  std::uint64_t LowAt_ = 0, HighAt_ = 0, Count_ = 0;  // Count_ == 0: no open column
};

}  // namespace plume::engine
