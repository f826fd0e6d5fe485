// Series styles: each series may choose its colour, line width, dash pattern, marker shape and
// size; what it leaves unset keeps the palette of its position. A NaN value leaves a gap.
#include <limits>

#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle("Sensor readings");
  chart.SetAxisXTitle("Hour");
  chart.SetAxisYTitle("°C");
  const TPenStyle dashes[] = {psSolid, psDash, psDot, psDashDot};
  const TMarkerShape markers[] = {msSquare, msTriangle, msNone, msDiamond};
  for (int s = 0; s < 4; ++s) {
    TPlumeSeries* series = chart.AddSeries(skLine);
    series->SetCaption("Sensor " + std::to_string(s + 1));
    series->SetStyle({.LineWidth = s == 0 ? 3 : 1, .LineStyle = dashes[s], .Marker = markers[s]});
    for (int hour = 0; hour <= 12; ++hour) {
      const bool offline = s == 0 && (hour == 5 || hour == 6);
      series->AddXY(hour, offline ? std::numeric_limits<double>::quiet_NaN()
                                  : 12 + s * 3 + (hour * (s + 2) % 7));
    }
  }
  chart.EndUpdate();

  return host.Save(argc, argv, "series_styles.png");
}
