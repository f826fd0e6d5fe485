#include "chart/ColumnReduction.h"

namespace plume::engine {

void TColumnReducer::Finish() {
  if (Count_ == 0) return;
  const bool lowFirst = LowAt_ <= HighAt_;
  const TPoint column[4] = {First_, lowFirst ? Low_ : High_, lowFirst ? High_ : Low_, Last_};
  // Repeated points draw nothing more; only the first of each is kept.
  Out_.push_back(column[0]);
  for (int i = 1; i < 4; ++i) {
    if (!(column[i] == column[i - 1])) Out_.push_back(column[i]);
  }
  Count_ = 0;
}

}  // namespace plume::engine
