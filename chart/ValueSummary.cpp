// Block summaries of a series' Y values.

#include "chart/ValueSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "chart/PlumeChart.h"

namespace plume::engine {

namespace {

// Condenses the Y values into fixed-size blocks and answers range queries by merging whole blocks
// with direct scans of the loose ends. Update must have run on the series before Span can use its
// blocks. Spans start at +infinity and -infinity, which any plotted value replaces, so merging an
// empty part changes nothing.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Adds the values [Begin, End) of series to `span`.
void ScanInto(const TPlumeSeries& series, std::size_t Begin, std::size_t End, TValueSpan& span) {
  double low = span.MinY, high = span.MaxY;
  std::size_t unplotted = 0, notPositive = 0;
  for (std::size_t i = Begin; i < End;) {
    const std::span<const TPlumeSeries::TStoredValue> chunk = series.ChunkFrom(i, End);
    for (const TPlumeSeries::TStoredValue& v : chunk) {
      // Skipped before the comparisons, so an unplotted value affects neither the extremes nor
      // NotPositive.
      if (!TPlumeSeries::IsPlotted(v)) {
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

}  // namespace

void TValueSummary::Clear() {
  Blocks_.clear();
  Count_ = 0;
  Series_ = nullptr;
}

void TValueSummary::Update(const TPlumeSeries& series, bool Extend) {
  const std::size_t n = series.Values().size();
  // Blocks survive only for the same series object that has not shrunk.
  if (!Extend || Series_ != &series || n < Count_) Blocks_.clear();
  Series_ = &series;
  Blocks_.reserve(n / BlockSize);
  // Resumes after the kept blocks. Of 600 values, two blocks cover 512; the other 88 get none and
  // are scanned by Span.
  for (std::size_t k = Blocks_.size(); (k + 1) * BlockSize <= n; ++k) {
    TValueSpan span{kInf, -kInf, 0, 0};
    ScanInto(series, k * BlockSize, (k + 1) * BlockSize, span);
    Blocks_.push_back(TBlock{span.MinY, span.MaxY, std::uint32_t(span.Unplotted),
                             std::uint32_t(span.NotPositive)});
  }
  Count_ = n;
}

TValueSpan TValueSummary::Span(const TPlumeSeries& series, std::size_t Begin,
                               std::size_t End) const {
  TValueSpan span{kInf, -kInf, 0, 0};
  // Begin rounds up and End down to block edges: 100 to 1000 uses blocks 1 and 2 and scans 100 to
  // 255 and 768 to 999.
  const std::size_t firstBlock = (Begin + BlockSize - 1) / BlockSize;
  const std::size_t endBlock = std::min(End / BlockSize, Blocks_.size());
  // Without a whole block inside, the edge scans would leave the range: for 10 to 20 the first
  // would run to 256.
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
