// Stacked areas: area series filled down to the series below them, here as shares of 100 %
// (stPercent); each area's top edge is drawn in the series colour over a lighter fill.
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Market share");
  chart.SetAxisXTitle("Year");
  chart.SetAxisYTitle("%");
  chart.SetAxisXOnePerValue(true);
  chart.SetStacking(stPercent);
  const char* makers[] = {"Alpha", "Beta", "Gamma"};
  const double units[3][7] = {
      {50, 48, 45, 40, 38, 35, 30}, {30, 32, 30, 33, 32, 30, 31}, {20, 20, 25, 27, 30, 35, 39}};
  for (int m = 0; m < 3; ++m) {
    TPlumeSeries* series = chart.AddSeries(skArea);
    series->SetCaption(makers[m]);
    for (int year = 0; year < 7; ++year) series->AddXY(2020 + year, units[m][year]);
  }
  chart.EndUpdate();

  return host.Save(argc, argv, "areas.png");
}
