// Placeholder until the painting routines land: draws nothing.
#include "chart/PlumeChart.h"

const std::array<TColor, 14> SeriesColors = {};
const std::array<TMarkerProc, 5> SeriesMarkers = {};

void DrawSquareMarker(TCanvas&, std::int32_t, std::int32_t, std::int32_t) {}
void DrawCircleMarker(TCanvas&, std::int32_t, std::int32_t, std::int32_t) {}
void DrawTriangleUpMarker(TCanvas&, std::int32_t, std::int32_t, std::int32_t) {}
void DrawTriangleDownMarker(TCanvas&, std::int32_t, std::int32_t, std::int32_t) {}
void DrawDiamondMarker(TCanvas&, std::int32_t, std::int32_t, std::int32_t) {}
void DrawRotatedText(TCanvas&, std::int32_t, std::int32_t, const std::string&, std::int32_t) {}

void TPlumeChart::ApplySeriesStyle(TCanvas&, std::int32_t, bool) {}
void TPlumeChart::DrawChart(TCanvas&) {}
void TPlumeChart::DrawLegend(TCanvas&) {}
void TPlumeChart::DrawTitle(TCanvas&) {}
void TPlumeChart::DrawXAxis(TCanvas&) {}
void TPlumeChart::DrawYAxis(TCanvas&) {}
void TPlumeChart::DrawAllSeries(TCanvas&) {}
void TPlumeChart::DrawSeries(TCanvas&, std::int32_t) {}
