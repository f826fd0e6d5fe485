// A second Y axis: each series chooses the axis it is drawn against, and the axis on the right
// has a range, steps and a title of its own, so that rain in millimetres and temperature in
// degrees share one plot. The legend moves right of the second axis.
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Climate of Seville");
  chart.SetAxisXTitle("Month");
  chart.SetAxisYTitle("Rain (mm)");
  chart.SetAxisY2Title("Mean temperature (°C)");
  chart.SetAxisYIncludesZero(true);
  chart.SetAxisRoundSteps(true);
  chart.SetAxisY2RoundSteps(true);
  chart.SetShowXGrid(false);
  TPlumeSeries* rain = chart.AddSeries(skBar);
  rain->SetCaption("Rain");
  TPlumeSeries* warmth = chart.AddSeries(skSmooth);
  warmth->SetCaption("Temperature");
  warmth->SetAxis(plume::saRight);
  const double mm[] = {66, 50, 43, 58, 31, 9, 0, 4, 25, 71, 96, 112};
  const double celsius[] = {11, 12.5, 15.5, 17.5, 21.5, 25.5, 28.5, 28.5, 25.5, 20.5, 15.5, 12};
  for (int month = 1; month <= 12; ++month) {
    rain->AddXY(month, mm[month - 1]);
    warmth->AddXY(month, celsius[month - 1]);
  }
  chart.EndUpdate();

  return host.Save(argc, argv, "second_axis.png");
}
