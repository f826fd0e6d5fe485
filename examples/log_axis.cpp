// A logarithmic Y axis: decades evenly spaced, the values 2 to 9 of each decade as minor grid
// lines where there is room, so that growth by the same factor climbs by the same height.
// Values of 0 or below have no place on it and are left out (LogOmittedCount counts them).
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Transistors per chip");
  chart.SetAxisYLog(true);
  chart.SetAxisRoundSteps(true);
  chart.SetAxisXTitle("Year");
  chart.SetAxisYTitle("Transistors");
  TPlumeSeries* chips = chart.AddSeries(skLine);
  chips->SetCaption("Largest chip");
  const double years[] = {1971, 1978, 1985, 1993, 2000, 2006, 2012, 2018, 2023};
  const double count[] = {2.3e3, 2.9e4, 2.75e5, 3.1e6, 4.2e7, 2.9e8, 3.1e9, 2.3e10, 1.3e11};
  for (int i = 0; i < 9; ++i) chips->AddXY(years[i], count[i]);
  chart.EndUpdate();

  return host.Save(argc, argv, "log_axis.png");
}
