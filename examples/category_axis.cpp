// A category axis with bars from zero: one slot per distinct value name, in the order the
// names first occur, labelled with the name; the X values themselves do not matter. Zero in
// range lets the bars grow from the zero line, so that their heights compare, and round steps
// label the Y axis 0, 10, 20 ...
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Debian releases");
  chart.SetAxisXKind(plume::akCategory);
  chart.SetAxisYIncludesZero(true);
  chart.SetAxisRoundSteps(true);
  chart.SetShowXGrid(false);
  chart.SetShowLegend(false);
  chart.SetAxisXTitle("Release");
  chart.SetAxisYTitle("Source packages (thousands)");
  TPlumeSeries* packages = chart.AddSeries(skBar);
  const char* names[] = {"squeeze", "wheezy",   "jessie",  "stretch",
                         "buster",  "bullseye", "bookworm"};
  const double thousands[] = {14.7, 17.5, 20.1, 24.6, 28.3, 30.5, 34.3};
  for (int i = 0; i < 7; ++i) packages->AddXY(0, thousands[i], names[i]);
  chart.EndUpdate();

  return host.Save(argc, argv, "category_axis.png");
}
