#include "cli/ChartHost.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

void ApplyFont(TFont& font, const TFontDescription& d) {
  if (d.Name) font.SetName(*d.Name);
  if (d.Size) font.SetSize(*d.Size);
  if (d.Height) font.SetHeight(*d.Height);
  if (d.Style) font.SetStyle(*d.Style);
  if (d.Color) font.SetColor(*d.Color);
  if (d.Charset) font.SetCharset(*d.Charset);
}

// The axes for real data; the reader has checked the ranges and the time zone's name.
void ApplyAxes(TPlumeChart& chart, const TChartDescription& d) {
  if (d.AxisXMin) chart.SetAxisXMin(d.AxisXMin);
  if (d.AxisXMax) chart.SetAxisXMax(d.AxisXMax);
  if (d.AxisYMin) chart.SetAxisYMin(d.AxisYMin);
  if (d.AxisYMax) chart.SetAxisYMax(d.AxisYMax);
  if (d.AxisYIncludesZero) chart.SetAxisYIncludesZero(*d.AxisYIncludesZero);
  if (d.AxisRoundSteps) chart.SetAxisRoundSteps(*d.AxisRoundSteps);
  if (d.AxisXKind) chart.SetAxisXKind(*d.AxisXKind);
  if (d.AxisXTimeZone) chart.SetAxisXTimeZone(plume::TTimeZone::Locate(*d.AxisXTimeZone));
  if (d.AxisYLog) chart.SetAxisYLog(*d.AxisYLog);
  if (d.AxisY2Title) chart.SetAxisY2Title(*d.AxisY2Title);
  if (d.DecimalSeparator || d.ThousandSeparator) {
    plume::TNumberFormat format;
    format.DecimalSeparator = d.DecimalSeparator;
    format.ThousandSeparator = d.ThousandSeparator.value_or("");
    chart.SetNumberFormat(format);
  }
}

}  // namespace

// The chart's own size is the description's, kept within what a surface may be: a size out of
// range is reported by the save, which names it.
TChartHost::TChartHost(TChartDescription& d)
    : Chart_(TPlumeChart::CreateOffscreen(std::clamp(d.Width, 1, MaxSurfaceSide),
                                          std::clamp(d.Height, 1, MaxSurfaceSide))) {
  FillChart(*Chart_, d);
  // No EndUpdate: the chart stays suspended and its window is never drawn; the outputs are
  // laid out and drawn at their own size (TPlumeChart::SaveToBytes).
}

void FillChart(TPlumeChart& chart, TChartDescription& d) {
  chart.BeginUpdate();  // the settings and values below lay nothing out one by one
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
  ApplyAxes(chart, d);
  ApplyFont(chart.TitleFont(), d.TitleFont);
  if (d.Stacking) chart.SetStacking(*d.Stacking);
  for (const TReferenceLine& line : d.ReferenceLines) chart.AddReferenceLine(line);
  for (const TChartNote& note : d.Notes) chart.AddNote(note);
  static const std::string NoName;
  for (TSeriesDescription& s : d.Series) {
    TPlumeSeries* series = chart.AddSeries(s.Kind);
    if (s.Caption) series->SetCaption(*s.Caption);
    series->SetStyle(s.Style);
    if (s.ValueLabels) series->SetValueLabels(*s.ValueLabels);
    if (s.DonutHole) series->SetDonutHole(*s.DonutHole);
    if (s.Smooth) series->SetSmooth(*s.Smooth);
    if (s.Axis) series->SetAxis(*s.Axis);
    for (std::size_t i = 0; i < s.Points.size(); ++i)
      series->AddXY(s.Points[i].first, s.Points[i].second, s.Names.empty() ? NoName : s.Names[i]);
    std::vector<std::pair<double, double>>().swap(s.Points);
    std::vector<std::string>().swap(s.Names);
  }
}

TChartHost::~TChartHost() = default;
