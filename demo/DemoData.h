#pragma once
// The demo's data set and chart settings. The program shows them; tests and benchmarks use
// the same chart as a realistic scene.

#include <array>

#include "chart/PlumeChart.h"

struct TDemoRow {
  double X;
  double Revenue;
  double CashFlow;
  double CumCashFlow;
};

// Sixteen X positions: 0, then the years 2000 to 2014.
inline constexpr std::array<TDemoRow, 16> DemoDataSet = {{
    {0, 0, -9435276, -9435276},
    {2000, 4904620, -12884809.79, -22320085.79},
    {2001, 15086420, 11849628.6, -10470457.19},
    {2002, 14696560, 8676685.24, -1793771.95},
    {2003, 14263160, 3856984.44, 2063212.49},
    {2004, 13711080, 3811447.44, 5874659.93},
    {2005, 13018880, 686684.1, 6561344.03},
    {2006, 11901080, 377060.42, 6938404.46},
    {2007, 10592340, 831488.06, 7769892.52},
    {2008, 9750620, 1517731.99, 9287624.51},
    {2009, 9007960, 1431460.27, 10719084.78},
    {2010, 7980940, 1158463.54, 11877548.32},
    {2011, 6164060, 737914.59, 12615462.91},
    {2012, 4182760, 386103.52, 13001566.43},
    {2013, 3026420, 249675.86, 13251242.29},
    {2014, 1907200, 119973, 13371215.29},
}};

// The two-line title, one X slot per value, no X grid, Y labels in thousands. Each write lays
// out and draws the chart when it is live.
inline void ApplyDemoSettings(TPlumeChart& chart) {
  chart.SetTitle("Look at me!\rI'm a PlumeChart!");
  chart.SetAxisXOnePerValue(true);
  chart.SetShowXGrid(false);
  chart.SetAxisYScale(1000.0f);
}

// Adds the two bar series and the smooth series with their sixteen values each, while updates
// are suspended, then lays out and draws once.
inline void AddDemoSeries(TPlumeChart& chart) {
  chart.BeginUpdate();
  TPlumeSeries* revenue = chart.AddSeries(skBar);
  revenue->SetCaption("Revenue");
  for (const TDemoRow& row : DemoDataSet) revenue->AddXY(row.X, row.Revenue, "");
  TPlumeSeries* cashFlow = chart.AddSeries(skBar);
  cashFlow->SetCaption("Cash Flow");
  for (const TDemoRow& row : DemoDataSet) cashFlow->AddXY(row.X, row.CashFlow, "");
  TPlumeSeries* cumulated = chart.AddSeries(skSmooth);
  cumulated->SetCaption("Cum. Cash Flow");
  for (const TDemoRow& row : DemoDataSet) cumulated->AddXY(row.X, row.CumCashFlow, "");
  chart.EndUpdate();
}
