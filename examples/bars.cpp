// A bar series: one bar per value, standing on the zero line. A chart with bars spaces its X
// values one per slot, so every month gets a slot of the same width. The Y axis spans the
// range of the data (here 0 to 120 mm, as July had no rain at all).
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Rainfall in Seville");
  chart.SetAxisXTitle("Month");
  chart.SetAxisYTitle("Rain (mm)");
  chart.SetShowXGrid(false);
  TPlumeSeries* rain = chart.AddSeries(skBar);
  rain->SetCaption("2025");
  const double mm[] = {66, 50, 43, 58, 31, 9, 0, 4, 25, 71, 96, 112};
  for (int month = 1; month <= 12; ++month) rain->AddXY(month, mm[month - 1]);
  chart.EndUpdate();

  return host.Save(argc, argv, "bars.png");
}
