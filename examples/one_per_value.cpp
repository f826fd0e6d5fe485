// One X slot per value: the X values 1990, 2000, 2010, 2015, 2020, 2022 are unevenly spaced,
// but with AxisXOnePerValue each gets an evenly spaced tick labelled with the value itself.
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Census results");
  chart.SetAxisXTitle("Year of the census");
  chart.SetAxisYTitle("Inhabitants");
  chart.SetAxisXOnePerValue(true);
  TPlumeSeries* town = chart.AddSeries(skLine);
  town->SetCaption("Town");
  const double years[] = {1990, 2000, 2010, 2015, 2020, 2022};
  const double people[] = {41200, 43900, 47100, 46300, 48800, 49500};
  for (int i = 0; i < 6; ++i) town->AddXY(years[i], people[i]);
  chart.EndUpdate();

  return host.Save(argc, argv, "one_per_value.png");
}
