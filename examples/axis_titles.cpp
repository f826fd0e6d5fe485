// Axis titles: the X title is centred under the X labels, the Y title is turned by 90 degrees
// and centred beside the Y labels; both are drawn bold in the axis font. An empty title takes
// no room.
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Stopping distance");
  chart.SetAxisXTitle("Speed (km/h)");
  chart.SetAxisYTitle("Stopping distance on a dry road (m)");
  chart.SetShowLegend(false);  // one series explains itself: give the plot the legend's room
  TPlumeSeries* distance = chart.AddSeries(skSmooth);
  distance->SetCaption("Dry road");
  for (int speed = 30; speed <= 130; speed += 10) {
    const double reaction = speed / 3.6;  // one second of reaction
    const double braking = (speed / 10.0) * (speed / 10.0) / 2.0;
    distance->AddXY(speed, reaction + braking);
  }
  chart.EndUpdate();

  return host.Save(argc, argv, "axis_titles.png");
}
