#include "chart/PlumeChart.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowBackend.h"

int main() {
  TForm form(nullptr);             // a top-level window: the chart needs a parent
  form.SetBounds(0, 0, 816, 638);  // client area 800 x 600
  auto* chart = TComponent::Create<TPlumeChart>(&form);
  chart->SetParent(&form);
  chart->SetBounds(0, 0, 800, 600);
  chart->BeginUpdate();
  chart->SetTitle("Sales");
  TPlumeSeries* sales = chart->AddSeries(skBar);
  sales->SetCaption("2026");
  for (int month = 1; month <= 12; ++month) sales->AddXY(month, 100 + 10 * month);
  chart->EndUpdate();  // lays the chart out and draws it once

  chart->Window().Surface().SavePng("sales.png");
  chart->CreateMetafile()->SaveToFile("sales.emf");

  // The same drawing as SVG, PDF and a sharp PNG at twice the size (format from the name).
  chart->SaveToFile("sales.svg");
  chart->SaveToFile("sales.pdf");
  TSaveOptions large;
  large.Scale = 2;  // twice the client size in pixels
  chart->SaveToFile("sales@2x.png", large);
  std::vector<std::uint8_t> svg = chart->SaveToBytes(cfSvg);  // for a server: no file
}
