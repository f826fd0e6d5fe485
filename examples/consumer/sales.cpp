#include "chart/PlumeChart.h"

int main() {
  // A chart with a hidden window of its own: it draws and saves at exactly 800 x 600 pixels.
  auto chart = TPlumeChart::CreateOffscreen(800, 600);
  chart->BeginUpdate();
  chart->SetTitle("Sales");
  chart->SetAxisYIncludesZero(true);  // bars grow from 0, so their heights compare
  TPlumeSeries* sales = chart->AddSeries(skBar);
  sales->SetCaption("2026");
  for (int month = 1; month <= 12; ++month) sales->AddXY(month, 100 + 10 * month);
  chart->EndUpdate();  // lays the chart out and draws it once

  chart->SaveToFile("sales.png");  // 800 x 600, the picture the window shows
  chart->CreateMetafile()->SaveToFile("sales.emf");

  // The same drawing as SVG, PDF and a sharp PNG at twice the size (format from the name).
  chart->SaveToFile("sales.svg");
  chart->SaveToFile("sales.pdf");
  TSaveOptions large;
  large.Scale = 2;  // 1600 x 1200 pixels
  chart->SaveToFile("sales@2x.png", large);
  std::vector<std::uint8_t> svg = chart->SaveToBytes(cfSvg);  // for a server: no file
}
