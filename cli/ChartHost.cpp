#include "cli/ChartHost.h"

#include <utility>
#include <vector>

namespace {

// The form's frame around its client area (see TForm).
constexpr std::int32_t FormFrameWidth = 16;
constexpr std::int32_t FormFrameHeight = 38;
// Room for the chart's own border inside the form.
constexpr std::int32_t ChartBorder = 4;

void ApplyFont(TFont& font, const TFontDescription& d) {
  if (d.Name) font.SetName(*d.Name);
  if (d.Size) font.SetSize(*d.Size);
  if (d.Height) font.SetHeight(*d.Height);
  if (d.Style) font.SetStyle(*d.Style);
  if (d.Color) font.SetColor(*d.Color);
  if (d.Charset) font.SetCharset(*d.Charset);
}

}  // namespace

TChartHost::TChartHost(TChartDescription& d) : Form_(std::make_unique<TForm>(nullptr)) {
  Form_->SetBounds(0, 0, d.Width + FormFrameWidth + ChartBorder,
                   d.Height + FormFrameHeight + ChartBorder);
  Chart_ = TComponent::Create<TPlumeChart>(Form_.get());
  TPlumeChart& chart = *Chart_;
  chart.SetParent(Form_.get());
  chart.BeginUpdate();
  // The picture is the chart's client area: the chart's border comes on top of the size.
  chart.SetBounds(0, 0, d.Width, d.Height);
  chart.SetBounds(0, 0, 2 * d.Width - chart.ClientWidth(), 2 * d.Height - chart.ClientHeight());
  if (d.Color) chart.SetColor(*d.Color);
  if (d.Title) chart.SetTitle(*d.Title);
  if (d.ShowTitle) chart.SetShowTitle(*d.ShowTitle);
  if (d.ShowLegend) chart.SetShowLegend(*d.ShowLegend);
  if (d.ShowXGrid) chart.SetShowXGrid(*d.ShowXGrid);
  if (d.ShowYGrid) chart.SetShowYGrid(*d.ShowYGrid);
  if (d.AxisXTitle) chart.SetAxisXTitle(*d.AxisXTitle);
  if (d.AxisYTitle) chart.SetAxisYTitle(*d.AxisYTitle);
  if (d.AxisXOnePerValue) chart.SetAxisXOnePerValue(*d.AxisXOnePerValue);
  if (d.AxisXScale) chart.SetAxisXScale(*d.AxisXScale);
  if (d.AxisYScale) chart.SetAxisYScale(*d.AxisYScale);
  if (d.Monochrome) chart.SetMonochrome(*d.Monochrome);
  ApplyFont(chart.TitleFont(), d.TitleFont);
  static const std::string NoName;
  for (TSeriesDescription& s : d.Series) {
    TPlumeSeries* series = chart.AddSeries(s.Kind);
    if (s.Caption) series->SetCaption(*s.Caption);
    for (std::size_t i = 0; i < s.Points.size(); ++i)
      series->AddXY(s.Points[i].first, s.Points[i].second, s.Names.empty() ? NoName : s.Names[i]);
    std::vector<std::pair<double, double>>().swap(s.Points);
    std::vector<std::string>().swap(s.Names);
  }
  chart.EndUpdate();
}

TChartHost::~TChartHost() = default;
