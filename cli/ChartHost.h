#pragma once
// A chart built from a description in an offscreen window, ready to be saved in any output
// format. The window only gives the chart a canvas to measure text on: nothing is drawn in it.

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
