#pragma once
// A chart built from a description, offscreen, ready to be saved in any output format. Its
// hidden window is never drawn: every output is laid out and drawn at its own size.

#include <memory>

#include "chart/PlumeChart.h"
#include "cli/ChartDescription.h"

// Gives Chart the settings and the series of the description, taking the points out of it
// (copied one series at a time, so that a large data set is not held twice). Leaves the chart
// with its updates suspended (BeginUpdate).
void FillChart(TPlumeChart& Chart, TChartDescription& Description);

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
  std::unique_ptr<TPlumeChart> Chart_;
};
