// Reference lines and notes: a target line across a bar chart, a band between two values, each
// with a caption, and a note with an arrow at one bar.
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Orders per week");
  chart.SetAxisXTitle("Week");
  chart.SetAxisYTitle("Orders");
  chart.SetShowXGrid(false);
  TPlumeSeries* orders = chart.AddSeries(skBar);
  orders->SetCaption("Orders");
  orders->SetValueLabels(vlAbove);
  const double values[] = {310, 280, 350, 420, 390, 300, 460, 440};
  for (int week = 1; week <= 8; ++week) orders->AddXY(week, values[week - 1]);
  chart.AddReferenceLine({.Value = 400, .Caption = "Target", .Color = clRed});
  chart.AddReferenceLine({.Value = 250, .Until = 300, .Caption = "Break-even"});
  chart.AddNote({.X = 7, .Y = 460, .Text = "Campaign", .Arrow = true});
  chart.EndUpdate();

  return host.Save(argc, argv, "reference_lines.png");
}
