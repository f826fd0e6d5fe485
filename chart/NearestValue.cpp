// The value nearest to a pixel, from the current layout.

#include <cstdint>
#include <memory>
#include <mutex>

#include "chart/PlumeChart.h"
#include "chart/ValueIndex.h"

using plume::engine::TValueIndex;

// Several threads may ask at once; the first after a new layout builds a series' index, which
// stays valid for whoever holds it.
std::shared_ptr<const TValueIndex> TPlumeChart::ValueIndexOf(std::size_t Series) const {
  const std::lock_guard<std::mutex> hold(NearestLock_);
  if (NearestIndexOf_ != LayoutGeneration_) {
    NearestIndex_.clear();
    NearestIndexOf_ = LayoutGeneration_;
  }
  if (Series >= SeriesList_.size() || Series >= Layout_.Series.size()) return nullptr;
  if (NearestIndex_.size() <= Series) NearestIndex_.resize(Series + 1);
  if (!NearestIndex_[Series]) {
    const TPlumeSeries& series = *SeriesList_[Series];
    const TSeriesLayout& placed = Layout_.Series[Series];
    if (placed.Reduced) {
      // A line placed by columns: its values where a full layout has them.
      NearestIndex_[Series] = std::make_shared<TValueIndex>(series, Layout_);
    } else {
      NearestIndex_[Series] = std::make_shared<TValueIndex>(series, placed, Layout_.PlotRect);
    }
  }
  return NearestIndex_[Series];
}

bool TPlumeChart::NearestValue(std::int32_t X, std::int32_t Y, std::int32_t MaxDistance,
                               std::int32_t& SeriesIndex, std::int32_t& ValueIndex,
                               TXYInfo& Value) const {
  if (MaxDistance < 0) return false;
  TValueIndex::TBest best{std::int64_t(MaxDistance) * MaxDistance, 0};
  std::size_t bestSeries = 0;
  for (std::size_t s = 0; s < SeriesList_.size(); ++s) {
    const std::shared_ptr<const TValueIndex> index = ValueIndexOf(s);
    if (!index) break;
    if (!SeriesList_[s]->Visible()) continue;
    TValueIndex::TBest mine = best;
    mine.Found = false;
    // Of equally near values the earlier series keeps its place.
    if (index->Nearest(X, Y, mine) && (!best.Found || mine.Distance2 < best.Distance2)) {
      best = mine;
      bestSeries = s;
    }
  }
  // A series cleared since the layout no longer has the value.
  if (!best.Found || best.Index >= SeriesList_[bestSeries]->Values().size()) return false;
  SeriesIndex = std::int32_t(bestSeries);
  ValueIndex = std::int32_t(best.Index);
  Value = SeriesList_[bestSeries]->Values()[best.Index];
  return true;
}

bool TPlumeChart::NearestValueInColumns(std::int32_t SeriesIndex, std::int32_t X, std::int32_t Y,
                                        std::int32_t MaxColumns, std::int32_t& ValueIndex,
                                        TXYInfo& Value) const {
  if (SeriesIndex < 0 || MaxColumns < 0) return false;
  const std::shared_ptr<const TValueIndex> index = ValueIndexOf(std::size_t(SeriesIndex));
  if (!index || !SeriesList_[std::size_t(SeriesIndex)]->Visible()) return false;
  TValueIndex::TBest best{0, 0};
  if (!index || !index->NearestInColumns(X, Y, MaxColumns, best)) return false;
  const TPlumeSeries& series = *SeriesList_[std::size_t(SeriesIndex)];
  if (best.Index >= series.Values().size()) return false;
  ValueIndex = std::int32_t(best.Index);
  Value = series.Values()[best.Index];
  return true;
}
