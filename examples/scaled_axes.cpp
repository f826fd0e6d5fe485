// Scaled axes: AxisXScale and AxisYScale divide the numbers shown in the tick labels (not the
// data), so large values read as thousands or millions; the axis titles name the unit.
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Downloads");
  chart.SetAxisXTitle("Distance from the mirror (km)");
  chart.SetAxisYTitle("Bytes per second (millions)");
  chart.SetAxisXScale(1000.0f);     // X data in metres, labels in kilometres
  chart.SetAxisYScale(1000000.0f);  // Y data in bytes per second, labels in millions
  TPlumeSeries* rate = chart.AddSeries(skLine);
  rate->SetCaption("Mean rate");
  for (int step = 0; step <= 12; ++step) {
    const double metres = step * 250000.0;
    rate->AddXY(metres, 95e6 / (1.0 + metres / 400000.0));
  }
  chart.EndUpdate();

  return host.Save(argc, argv, "scaled_axes.png");
}
