// Dense data: 2000 values in one line series. Ticks stay readable whatever the number of
// values, because the axes are scaled to the range of the data, not to its count.
#include <cmath>

#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Sensor readings");
  chart.SetAxisXTitle("Sample");
  chart.SetAxisYTitle("Reading");
  chart.SetShowLegend(false);
  TPlumeSeries* sensor = chart.AddSeries(skLine);
  sensor->SetCaption("Sensor");
  for (int i = 0; i < 2000; ++i)
    sensor->AddXY(i, 50 + 30 * std::sin(i * 0.004) + 8 * std::sin(i * 0.05) + (i * 37 % 11));
  chart.EndUpdate();

  return host.Save(argc, argv, "dense_data.png");
}
