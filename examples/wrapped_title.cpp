// A long title: it is word-wrapped to the width above the plot and centred, and the plot
// moves down to make room for every line. Line breaks in the text start new lines.
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(600, 400);
  TPlumeChart& chart = host.Chart();

  chart.BeginUpdate();
  chart.SetTitle(
      "Average waiting time at the customer service desks of all regional offices, "
      "first half of the year\n(in minutes, lower is better)");
  chart.TitleFont().SetSize(13);  // points; the title font is Arial 14 unless changed
  chart.TitleFont().SetStyle({fsBold});
  chart.SetAxisXTitle("Month");
  chart.SetAxisYTitle("Minutes");
  TPlumeSeries* wait = chart.AddSeries(skLine);
  wait->SetCaption("Waiting time");
  const double minutes[] = {14.5, 12.0, 12.8, 9.6, 8.1, 7.4};
  for (int month = 1; month <= 6; ++month) wait->AddXY(month, minutes[month - 1]);
  chart.EndUpdate();

  return host.Save(argc, argv, "wrapped_title.png");
}
