// Many series: colours repeat after 14 series and marker shapes after 5; the legend lists
// every series in the order they were added, and captions may run over several lines.
#include <cmath>
#include <string>

#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(800, 500);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Fourteen series, five marker shapes");
  chart.SetAxisXTitle("Step");
  chart.SetAxisYTitle("Value");
  for (int k = 0; k < 14; ++k) {
    TPlumeSeries* series = chart.AddSeries(skLine);
    series->SetCaption(k == 13 ? "Series 14\n(two lines)" : "Series " + std::to_string(k + 1));
    for (int step = 0; step <= 12; ++step)
      series->AddXY(step, 10 * k + 6 * std::sin(step * 0.8 + k));
  }
  chart.EndUpdate();

  return host.Save(argc, argv, "many_series.png");
}
