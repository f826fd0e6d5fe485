#pragma once
// The markers of a dense line that draw its pixels, found column by column without keeping a
// position for every value.
//
// Where drawing the same again changes nothing, a built-in marker covers exactly the pixels of
// every marker drawn before it at the same position (same shape, size, pen and brush). So of
// the markers at one position only the last one counts, and drawing those in the order of
// their values gives the pixels of every marker drawn in turn. The values of one pixel column
// are visited from the last to the first: the first value met at a position is the last one
// there. Once every position that the rest of the column can reach is taken, the rest adds
// nothing and need not be visited.
//
// Only positions inside Bounds are kept: the series' drawing is clipped wherever one of its
// values lies outside the area it may cover, and Bounds must reach so far beyond that area
// that a marker outside Bounds draws nothing inside it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

namespace plume::engine {

class TLastMarkers {
 public:
  // Positions told apart at most: the bitmap of a larger Bounds would cost too much memory.
  static constexpr std::int64_t kMaxPositions = std::int64_t(1) << 26;
  // Whether Bounds (normalised) is small enough to be told apart position by position.
  static bool Fits(const TRect& Bounds) {
    const std::int64_t w = std::int64_t(Bounds.Right) - Bounds.Left;
    const std::int64_t h = std::int64_t(Bounds.Bottom) - Bounds.Top;
    return w > 0 && h > 0 && w <= kMaxPositions / h;
  }
  // Whether Bounds fits and its bit a position costs no more memory than a pixel position
  // (64 bits) for each of Values values would.
  static bool Pays(const TRect& Bounds, std::size_t Values) {
    if (!Fits(Bounds)) return false;
    const std::int64_t positions =
        (std::int64_t(Bounds.Right) - Bounds.Left) * (std::int64_t(Bounds.Bottom) - Bounds.Top);
    return Values >= std::size_t(positions / 64);
  }

  // The markers kept are appended to Out, in drawing order. Bounds must fit.
  TLastMarkers(const TRect& Bounds, std::vector<TPoint>& Out)
      : Out_(Out),
        Left_(Bounds.Left),
        Top_(Bounds.Top),
        Width_(std::int64_t(Bounds.Right) - Bounds.Left),
        Height_(std::int64_t(Bounds.Bottom) - Bounds.Top),
        Stride_(std::size_t((Height_ + 63) / 64)),
        Taken_(std::size_t(Width_) * Stride_) {}

  // Starts the column Column, every value of which lies on a row from Low to High (either may
  // be the larger; rows beyond Bounds count for nothing). False when no position of the column
  // can be kept: then nothing of it is to be visited. Columns come in any order, each once.
  bool StartColumn(std::int32_t Column, std::int32_t Low, std::int32_t High) {
    const std::int64_t x = std::int64_t(Column) - Left_;
    if (x < 0 || x >= Width_) return false;
    Column_ = Column;
    Bits_ = Taken_.data() + std::size_t(x) * Stride_;
    ColumnStart_ = Out_.size();
    const std::int64_t a = std::max<std::int64_t>(std::min(Low, High) - Top_, 0);
    const std::int64_t b =
        std::min<std::int64_t>(std::int64_t(std::max(Low, High)) - Top_ + 1, Height_);
    Low_ = a;
    High_ = b;
    Open_ = a < b ? b - a : 0;
    return Open_ > 0;
  }
  // As StartColumn, for a column whose rows are not known beforehand.
  bool StartColumn(std::int32_t Column) { return StartColumn(Column, Top_, Top_ + Height_ - 1); }

  // Whether every kept position of the current column from row A to row B (either order) is
  // taken already, so that values on those rows add nothing.
  bool Covered(std::int32_t A, std::int32_t B) const {
    std::int64_t a = std::max<std::int64_t>(std::min(A, B) - Top_, 0);
    const std::int64_t b = std::min<std::int64_t>(std::int64_t(std::max(A, B)) - Top_ + 1, Height_);
    while (a < b) {
      const std::int64_t wordEnd = std::min<std::int64_t>((a & ~std::int64_t(63)) + 64, b);
      const std::uint64_t ones = wordEnd - a == 64
                                     ? ~std::uint64_t(0)
                                     : ((std::uint64_t(1) << (wordEnd - a)) - 1) << (a & 63);
      if ((Bits_[a >> 6] & ones) != ones) return false;
      a = wordEnd;
    }
    return true;
  }

  // The marker of the next value of the current column, going back, on row Row: kept unless
  // a later value is at its position or it lies outside Bounds. True once every position the
  // column can reach is taken: the values before it add nothing.
  bool Add(std::int32_t Row) {
    const std::int64_t y = std::int64_t(Row) - Top_;
    if (y < 0 || y >= Height_) return false;
    std::uint64_t& word = Bits_[y >> 6];
    const std::uint64_t bit = std::uint64_t(1) << (y & 63);
    if ((word & bit) != 0) return false;
    word |= bit;
    Out_.push_back(TPoint{Column_, Row});
    // Only the rows the column was started with count towards its end.
    return y >= Low_ && y < High_ && --Open_ == 0;
  }

  // Ends the current column: its markers, found last first, go into drawing order.
  void EndColumn() { std::reverse(Out_.begin() + std::ptrdiff_t(ColumnStart_), Out_.end()); }

 private:
  std::vector<TPoint>& Out_;
  std::int64_t Left_, Top_, Width_, Height_;
  std::size_t Stride_;  // words a column
  std::vector<std::uint64_t> Taken_;
  std::uint64_t* Bits_ = nullptr;
  std::int32_t Column_ = 0;
  std::size_t ColumnStart_ = 0;
  std::int64_t Low_ = 0, High_ = 0;  // the column's rows inside Bounds, from Top_, High_ past them
  std::int64_t Open_ = 0;            // positions on those rows not taken yet
};

}  // namespace plume::engine
