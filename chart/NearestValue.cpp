// The value nearest to a pixel, from the current layout.

#include <cstdint>
#include <memory>
#include <mutex>

#include "chart/PlumeChart.h"
#include "chart/ValueIndex.h"

using plume::engine::TValueIndex;

bool TPlumeChart::NearestValue(std::int32_t X, std::int32_t Y, std::int32_t MaxDistance,
                               std::int32_t& SeriesIndex, std::int32_t& ValueIndex,
                               TXYInfo& Value) const {
  if (MaxDistance < 0) return false;
  TValueIndex::TBest best{std::int64_t(MaxDistance) * MaxDistance, 0};
  std::size_t bestSeries = 0;
  {
    // Several threads may ask at once; the first after a new layout builds the indexes.
    const std::lock_guard<std::mutex> hold(NearestLock_);
    if (NearestIndexOf_ != LayoutGeneration_) {
      NearestIndex_.clear();
      NearestIndexOf_ = LayoutGeneration_;
    }
    const std::size_t count = std::min(SeriesList_.size(), Layout_.Series.size());
    NearestIndex_.resize(std::max(NearestIndex_.size(), count));
    for (std::size_t s = 0; s < count; ++s) {
      if (!NearestIndex_[s]) {
        NearestIndex_[s] =
            std::make_shared<TValueIndex>(*SeriesList_[s], Layout_.Series[s], Layout_.PlotRect);
      }
      TValueIndex::TBest mine = best;
      mine.Found = false;
      // Of equally near values the earlier series keeps its place.
      if (NearestIndex_[s]->Nearest(X, Y, mine) &&
          (!best.Found || mine.Distance2 < best.Distance2)) {
        best = mine;
        bestSeries = s;
      }
    }
  }
  // A series cleared since the layout no longer has the value.
  if (!best.Found || best.Index >= SeriesList_[bestSeries]->Values().size()) return false;
  SeriesIndex = std::int32_t(bestSeries);
  ValueIndex = std::int32_t(best.Index);
  Value = SeriesList_[bestSeries]->Values()[best.Index];
  return true;
}
