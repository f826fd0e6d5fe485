// Stacked bars: with the chart's Stacking set to stStacked the bar series of one X stand on
// one another instead of side by side; a negative value hangs below the zero line, and the
// value labels write each value inside its part of the bar.
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Revenue by region");
  chart.SetAxisXTitle("Month");
  chart.SetAxisYTitle("Revenue (k€)");
  chart.SetShowXGrid(false);
  chart.SetStacking(stStacked);
  const char* regions[] = {"North", "South", "West"};
  const double revenue[3][6] = {
      {120, 135, 150, 140, 160, 175}, {80, 95, 70, 90, 110, 105}, {40, 35, -20, 45, 60, 70}};
  for (int r = 0; r < 3; ++r) {
    TPlumeSeries* series = chart.AddSeries(skBar);
    series->SetCaption(regions[r]);
    series->SetValueLabels(vlInside);
    for (int month = 1; month <= 6; ++month) series->AddXY(month, revenue[r][month - 1]);
  }
  chart.EndUpdate();

  return host.Save(argc, argv, "stacked_bars.png");
}
