// Smooth series: a cubic B-spline curve that passes through every value (up to 249 values per
// series), with the same markers and legend entries as a line series.
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Visitors per hour");
  chart.SetAxisXTitle("Hour");
  chart.SetAxisYTitle("Visitors");
  const double weekday[] = {12, 30, 85, 140, 120, 160, 210, 190, 120, 60};
  const double weekend[] = {40, 70, 110, 190, 260, 240, 200, 150, 90, 50};
  TPlumeSeries* work = chart.AddSeries(skSmooth);
  work->SetCaption("Weekday");
  TPlumeSeries* rest = chart.AddSeries(skSmooth);
  rest->SetCaption("Weekend");
  for (int i = 0; i < 10; ++i) {
    work->AddXY(8 + i, weekday[i]);
    rest->AddXY(8 + i, weekend[i]);
  }
  chart.EndUpdate();

  return host.Save(argc, argv, "smooth.png");
}
