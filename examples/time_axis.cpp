// A date and time axis: X values are instants, seconds since 1970-01-01 UTC, here read from
// ISO 8601 text. The ticks fall on the calendar unit whose labels fit, in the chart's time
// zone: every twelve hours of local Berlin time, the midnights labelled with their day, right
// across the night the clocks go forward.
#include "chart/TimeAxis.h"
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  const plume::TTimeZone berlin = plume::TTimeZone::Locate("Europe/Berlin");
  chart.SetTitle("A week in Berlin");
  chart.SetAxisXKind(plume::akTime);
  chart.SetAxisXTimeZone(berlin);
  chart.SetAxisRoundSteps(true);
  chart.SetAxisXTitle("Local time");
  chart.SetAxisYTitle("Temperature (°C)");
  TPlumeSeries* air = chart.AddSeries(skSmooth);
  air->SetCaption("Air");
  const char* times[] = {"2026-03-26T06:00", "2026-03-26T15:00", "2026-03-27T06:00",
                         "2026-03-27T15:00", "2026-03-28T06:00", "2026-03-28T15:00",
                         "2026-03-29T06:00", "2026-03-29T15:00", "2026-03-30T06:00",
                         "2026-03-30T15:00", "2026-03-31T06:00", "2026-03-31T15:00"};
  const double celsius[] = {3.5, 11, 2, 9.5, 1.5, 12, 5, 14.5, 6, 15, 4, 13};
  for (int i = 0; i < 12; ++i) air->AddXY(plume::ParseIso8601(times[i], berlin), celsius[i]);
  chart.EndUpdate();

  return host.Save(argc, argv, "time_axis.png");
}
