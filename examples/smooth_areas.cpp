// Smooth stacked areas: area series whose edges are smooth curves (TPlumeSeries::Smooth),
// stacked where their X values differ: each counts at every X of the others between its own
// ends, interpolated, and nothing beyond them. A vertical reference line writes its caption
// upwards along the line.
#include <vector>

#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Visitors by channel");
  chart.SetAxisXTitle("Week");
  chart.SetAxisYTitle("Thousands");
  chart.SetAxisYIncludesZero(true);
  chart.SetAxisRoundSteps(true);
  chart.SetStacking(stStacked);
  const char* channels[] = {"Search", "Social", "Mail"};
  const std::vector<std::vector<double>> weeks = {
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 3, 5, 7, 9, 10}, {4, 5, 6, 7, 8}};
  const std::vector<std::vector<double>> visitors = {
      {12, 14, 13, 17, 21, 20, 24, 23, 26, 29}, {6, 9, 8, 12, 10, 13}, {3, 5, 4, 6, 5}};
  for (int c = 0; c < 3; ++c) {
    TPlumeSeries* series = chart.AddSeries(skArea);
    series->SetCaption(channels[c]);
    series->SetSmooth(true);
    for (std::size_t i = 0; i < weeks[c].size(); ++i) series->AddXY(weeks[c][i], visitors[c][i]);
  }
  chart.AddReferenceLine({.Orientation = roVertical, .Value = 4, .Caption = "Newsletter"});
  chart.EndUpdate();

  return host.Save(argc, argv, "smooth_areas.png");
}
