#pragma once
/// @file
/// The Y values of a series summed up by blocks of consecutive values: the smallest and largest
/// plotted Y of each block and how many of its values are not plotted or not positive. A layout
/// that draws a dense line column by column reads the lowest and highest value of a column from
/// the blocks inside it and scans only the values at its ends.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace plume::engine {

/// What the values from one index up to another hold, as TValueSummary::Span finds it.
struct TValueSpan {
  double MinY = 0.0;            ///< the smallest Y of the plotted values (+inf without any)
  double MaxY = 0.0;            ///< the largest Y of the plotted values (-inf without any)
  std::size_t Unplotted = 0;    ///< values with a coordinate that is not finite
  std::size_t NotPositive = 0;  ///< plotted values with Y <= 0
};

/// Block summaries of the first Count() values of a series (a TPlumeSeries, whose values it
/// reads through Values, ChunkFrom and IsPlotted).
class TValueSummary {
 public:
  /// Values per block.
  static constexpr std::size_t BlockSize = 256;

  /// Summarises the values of series from scratch, or, when Extend is set, keeps the blocks
  /// already complete (the values before them must be unchanged since) and adds the rest.
  template <class TSeries>
  void Update(const TSeries& series, bool Extend);
  /// The number of values summarised, and of which series (nullptr before the first Update).
  ///@{
  std::size_t Count() const { return Count_; }
  const void* Series() const { return Series_; }
  ///@}
  /// Forgets every block.
  void Clear();

  /// The values [Begin, End) of series, which must be the series summarised (End <= Count()).
  template <class TSeries>
  TValueSpan Span(const TSeries& series, std::size_t Begin, std::size_t End) const;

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
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  // Adds the values [Begin, End) of series to `span`.
  template <class TSeries>
  static void ScanInto(const TSeries& series, std::size_t Begin, std::size_t End, TValueSpan& span);

  std::vector<TBlock> Blocks_;
  std::size_t Count_ = 0;
  const void* Series_ = nullptr;
};

template <class TSeries>
void TValueSummary::ScanInto(const TSeries& series, std::size_t Begin, std::size_t End,
                             TValueSpan& span) {
  double low = span.MinY, high = span.MaxY;
  std::size_t unplotted = 0, notPositive = 0;
  for (std::size_t i = Begin; i < End;) {
    const auto chunk = series.ChunkFrom(i, End);
    for (const auto& v : chunk) {
      if (!TSeries::IsPlotted(v)) {
        ++unplotted;
        continue;
      }
      low = std::min(low, v.Y);
      high = std::max(high, v.Y);
      notPositive += v.Y <= 0;
    }
    i += chunk.size();
  }
  span.MinY = low;
  span.MaxY = high;
  span.Unplotted += unplotted;
  span.NotPositive += notPositive;
}

inline void TValueSummary::Clear() {
  Blocks_.clear();
  Count_ = 0;
  Series_ = nullptr;
}

template <class TSeries>
void TValueSummary::Update(const TSeries& series, bool Extend) {
  const std::size_t n = series.Values().size();
  if (!Extend || Series_ != &series || n < Count_) Blocks_.clear();
  Series_ = &series;
  Blocks_.reserve(n / BlockSize);
  for (std::size_t k = Blocks_.size(); (k + 1) * BlockSize <= n; ++k) {
    TValueSpan span{kInf, -kInf, 0, 0};
    ScanInto(series, k * BlockSize, (k + 1) * BlockSize, span);
    Blocks_.push_back(TBlock{span.MinY, span.MaxY, std::uint32_t(span.Unplotted),
                             std::uint32_t(span.NotPositive)});
  }
  Count_ = n;
}

template <class TSeries>
TValueSpan TValueSummary::Span(const TSeries& series, std::size_t Begin, std::size_t End) const {
  TValueSpan span{kInf, -kInf, 0, 0};
  const std::size_t firstBlock = (Begin + BlockSize - 1) / BlockSize;
  const std::size_t endBlock = std::min(End / BlockSize, Blocks_.size());
  if (firstBlock >= endBlock) {
    ScanInto(series, Begin, End, span);
    return span;
  }
  ScanInto(series, Begin, firstBlock * BlockSize, span);
  for (std::size_t k = firstBlock; k < endBlock; ++k) {
    const TBlock& b = Blocks_[k];
    span.MinY = std::min(span.MinY, b.MinY);
    span.MaxY = std::max(span.MaxY, b.MaxY);
    span.Unplotted += b.Unplotted;
    span.NotPositive += b.NotPositive;
  }
  ScanInto(series, endBlock * BlockSize, End, span);
  return span;
}

}  // namespace plume::engine
