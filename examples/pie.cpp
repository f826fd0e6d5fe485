// A donut: a chart whose series is a pie draws its values as slices in the series colours,
// lists them in the legend by their names, and writes each slice's share; DonutHole leaves a
// hole of the given fraction of the radius.
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Browser share");
  TPlumeSeries* share = chart.AddSeries(skPie);
  share->SetDonutHole(0.45);
  share->SetValueLabels(vlInside);
  share->AddXY(1, 64, "Chrome");
  share->AddXY(2, 19, "Safari");
  share->AddXY(3, 5, "Edge");
  share->AddXY(4, 3, "Firefox");
  share->AddXY(5, 9, "Other");
  chart.EndUpdate();

  return host.Save(argc, argv, "pie.png");
}
