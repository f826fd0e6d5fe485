// The demo program's chart without a window on screen: two bar series and a smooth series
// over sixteen X positions, Y labels in thousands. Writes the picture shown in the README.
#include "demo/DemoData.h"
#include "examples/ExampleHost.h"

int main(int argc, char** argv) {
  TExampleHost host(800, 600);
  TPlumeChart& chart = host.Chart();
  ApplyDemoSettings(chart);
  AddDemoSeries(chart);
  return host.Save(argc, argv, "demo-chart.png");
}
