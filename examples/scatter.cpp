// Scatter series: markers without lines, with the marker shape, size and colour chosen per
// series through its style.
#include <cmath>

#include "examples/ExampleHost.h"

// The points come from index arithmetic instead of random numbers, so each run plots the same
// data.
int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Height and weight");
  chart.SetAxisXTitle("Height (cm)");
  chart.SetAxisYTitle("Weight (kg)");
  TPlumeSeries* women = chart.AddSeries(skScatter);
  women->SetCaption("Women");
  women->SetStyle({.Color = RGB(200, 60, 20), .Marker = msCircle, .MarkerSize = 3});
  TPlumeSeries* men = chart.AddSeries(skScatter);
  men->SetCaption("Men");
  men->SetStyle({.Color = RGB(20, 80, 200), .Marker = msCross, .MarkerSize = 4});
  for (int i = 0; i < 40; ++i) {
    // Remainders scatter the X values: i = 1 gives w = 158 + 14 = 172 and m = 170 + 3 = 173.
    // Heights repeat after 23 and 25 points, but the sine and cosine terms still vary the weights.
    const double w = 158 + (i * 37 % 23), m = 170 + (i * 53 % 25);
    women->AddXY(w, 0.9 * w - 88 + 6 * std::sin(i * 1.7));
    men->AddXY(m, 1.0 * m - 98 + 7 * std::cos(i * 2.3));
  }
  chart.EndUpdate();

  return host.Save(argc, argv, "scatter.png");
}
