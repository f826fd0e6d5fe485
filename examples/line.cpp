// Line series: straight lines through the values, a marker on each value, one colour and one
// marker shape per series, and a legend entry for each.
#include <cmath>

#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();  // collect every change, lay out and draw once at EndUpdate
  chart.SetTitle("Daily temperature");
  chart.SetAxisXTitle("Day of March");
  chart.SetAxisYTitle("°C");
  TPlumeSeries* berlin = chart.AddSeries(skLine);
  berlin->SetCaption("Berlin");
  TPlumeSeries* lisbon = chart.AddSeries(skLine);
  lisbon->SetCaption("Lisbon");
  for (int day = 1; day <= 15; ++day) {
    berlin->AddXY(day, 4 + 3 * std::sin(day * 0.7) + day * 0.3);
    lisbon->AddXY(day, 14 + 2 * std::cos(day * 0.5) + day * 0.2);
  }
  chart.EndUpdate();

  return host.Save(argc, argv, "line.png");
}
