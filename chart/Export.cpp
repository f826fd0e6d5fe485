// Placeholder until metafile export lands.
#include "chart/PlumeChart.h"

std::unique_ptr<TMetafile> TPlumeChart::CreateMetafile() {
  return nullptr;
}
