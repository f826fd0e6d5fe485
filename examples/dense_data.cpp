// Dense data: 20000 values in one line series, added in one call from two arrays and drawn
// as a bare line without markers. The axes are scaled to the range of the data, not to the
// number of values, so the ticks stay readable.
#include <cmath>
#include <vector>

#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  std::vector<double> x(20000);
  std::vector<double> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = double(i);
    y[i] = 50 + 30 * std::sin(i * 0.0004) + 8 * std::sin(i * 0.005) + 0.5 * double(i * 37 % 11);
  }

  chart.BeginUpdate();
  chart.SetTitle("Sensor readings");
  chart.SetAxisXTitle("Sample");
  chart.SetAxisYTitle("Reading");
  chart.SetShowLegend(false);
  TPlumeSeries* sensor = chart.AddSeries(skLine);
  sensor->SetCaption("Sensor");
  sensor->SetShowMarkers(false);  // a bare line: clearer, and faster, for dense data
  sensor->AddXY(x, y);            // every value at once, one layout at EndUpdate
  chart.EndUpdate();

  return host.Save(argc, argv, "dense_data.png");
}
