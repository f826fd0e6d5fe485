// Grouped bars with negative values: the bar series share each X slot side by side, and every
// bar starts at the zero line, upwards for gains and downwards for losses.
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Result by quarter");
  chart.SetAxisXTitle("Quarter");
  chart.SetAxisYTitle("Result (k€)");
  chart.SetShowXGrid(false);
  const double north[] = {120, -40, 60, 150};
  const double south[] = {-80, -20, 90, 110};
  const double west[] = {30, 70, -60, 40};
  TPlumeSeries* n = chart.AddSeries(skBar);
  n->SetCaption("North");
  TPlumeSeries* s = chart.AddSeries(skBar);
  s->SetCaption("South");
  TPlumeSeries* w = chart.AddSeries(skBar);
  w->SetCaption("West");
  for (int quarter = 1; quarter <= 4; ++quarter) {
    n->AddXY(quarter, north[quarter - 1]);
    s->AddXY(quarter, south[quarter - 1]);
    w->AddXY(quarter, west[quarter - 1]);
  }
  chart.EndUpdate();

  return host.Save(argc, argv, "grouped_bars.png");
}
