// Monochrome: every series in black, lines with their markers, bars filled with black and
// white patterns, so that the chart stays readable on a black and white printer.
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Energy mix");
  chart.SetAxisXTitle("Year");
  chart.SetAxisYTitle("TWh");
  chart.SetShowXGrid(false);
  chart.SetMonochrome(true);
  const char* names[] = {"Wind", "Solar", "Hydro", "Gas"};
  const double output[4][4] = {
      {110, 125, 140, 150}, {45, 60, 75, 90}, {20, 19, 21, 20}, {90, 80, 70, 55}};
  for (int k = 0; k < 4; ++k) {
    TPlumeSeries* source = chart.AddSeries(skBar);
    source->SetCaption(names[k]);
    for (int year = 0; year < 4; ++year) source->AddXY(2022 + year, output[k][year]);
  }
  TPlumeSeries* demand = chart.AddSeries(skLine);
  demand->SetCaption("Demand");
  for (int year = 0; year < 4; ++year) demand->AddXY(2022 + year, 280 + 5 * year);
  chart.EndUpdate();

  return host.Save(argc, argv, "monochrome.png");
}
