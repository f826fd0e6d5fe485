#pragma once
/// @file
/// The Y values of a series summed up by blocks of consecutive values: the smallest and largest
/// plotted Y of each block and how many of its values are not plotted or not positive. A layout
/// that draws a dense line column by column reads the lowest and highest value of a column from
/// the blocks inside it and scans only the values at its ends.

#include <cstddef>
#include <cstdint>
#include <vector>

class TPlumeSeries;

namespace plume::engine {

/// What the values from one index up to another hold, as TValueSummary::Span finds it.
struct TValueSpan {
  double MinY = 0.0;            ///< the smallest Y of the plotted values (+inf without any)
  double MaxY = 0.0;            ///< the largest Y of the plotted values (-inf without any)
  std::size_t Unplotted = 0;    ///< values with a coordinate that is not finite
  std::size_t NotPositive = 0;  ///< plotted values with Y <= 0
};

/// Block summaries of the first Count() values of a series.
class TValueSummary {
 public:
  /// Values per block.
  static constexpr std::size_t BlockSize = 256;

  /// Summarises the values of series from scratch, or, when Extend is set, keeps the blocks
  /// already complete (the values before them must be unchanged since) and adds the rest.
  void Update(const TPlumeSeries& series, bool Extend);
  /// The number of values summarised, and of which series (nullptr before the first Update).
  ///@{
  std::size_t Count() const { return Count_; }
  const TPlumeSeries* Series() const { return Series_; }
  ///@}
  /// Forgets every block.
  void Clear();

  /// The values [Begin, End) of series, which must be the series summarised (End <= Count()).
  TValueSpan Span(const TPlumeSeries& series, std::size_t Begin, std::size_t End) const;

  /// What block K holds: the values [K x BlockSize, (K + 1) x BlockSize) (K below
  /// Count() / BlockSize, complete blocks only).
  struct TBlock {
    double MinY;                ///< as TValueSpan::MinY
    double MaxY;                ///< as TValueSpan::MaxY
    std::uint32_t Unplotted;    ///< as TValueSpan::Unplotted
    std::uint32_t NotPositive;  ///< as TValueSpan::NotPositive
  };
  /// Block K (K < Count() / BlockSize).
  const TBlock& Block(std::size_t K) const { return Blocks_[K]; }

 private:
  std::vector<TBlock> Blocks_;
  std::size_t Count_ = 0;
  const TPlumeSeries* Series_ = nullptr;
};

}  // namespace plume::engine
