#pragma once
// A chart built from a description, in an offscreen window of the described size: laid out and
// drawn once, ready to be written in any output format.

#include <memory>

#include "chart/PlumeChart.h"
#include "cli/ChartDescription.h"
#include "platform/ui/Forms.h"

class TChartHost {
 public:
  // Takes the points out of the description's series (they are copied into the chart one series
  // at a time, so that a large data set is not held twice).
  explicit TChartHost(TChartDescription& Description);
  ~TChartHost();
  TChartHost(const TChartHost&) = delete;
  TChartHost& operator=(const TChartHost&) = delete;

  TPlumeChart& Chart() { return *Chart_; }

 private:
  std::unique_ptr<TForm> Form_;
  TPlumeChart* Chart_ = nullptr;  // owned by Form_
};
