// Fixed ranges and a number format: the Y axis is held at 0 to 100 % however the data moves,
// so that a live chart does not jump, and values beyond it are cut off at the plot's edge. The
// labels use a comma as the decimal separator and a point between thousands, whatever the
// program's locale.
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Load of a build server");
  chart.SetAxisYMin(0);
  chart.SetAxisYMax(100);
  chart.SetAxisXMin(0);
  chart.SetAxisXMax(2500);
  chart.SetAxisRoundSteps(true);
  chart.SetNumberFormat({.DecimalSeparator = ",", .ThousandSeparator = ".", .Callback = {}});
  chart.SetAxisXTitle("Seconds");
  chart.SetAxisYTitle("CPU (%)");
  TPlumeSeries* load = chart.AddSeries(skLine);
  load->SetCaption("CPU");
  load->SetShowMarkers(false);
  const double percent[] = {12, 35, 64, 88, 97, 104, 99, 91, 76, 58, 47, 63, 82, 95, 71, 40};
  for (int i = 0; i < 16; ++i) load->AddXY(i * 160.0, percent[i]);
  chart.EndUpdate();

  return host.Save(argc, argv, "fixed_range.png");
}
