// Costs of the drawing platform's basic calls on an 800 x 600 raster surface: measuring and
// drawing a short label, filling the whole surface, and the text measurement of a typical
// chart layout (a title and a few dozen tick labels).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/RasterSurface.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

const char* const kLabel = "2014";

void BM_TextWidthShortLabel(benchmark::State& state) {
  TRasterSurface surface(800, 600);
  TCanvas canvas(&surface);
  for (auto _ : state) benchmark::DoNotOptimize(canvas.TextWidth(kLabel));
}
BENCHMARK(BM_TextWidthShortLabel);

// Alternating labels: a layout pass measures the same few labels again and again.
void BM_TextWidthAlternatingLabels(benchmark::State& state) {
  TRasterSurface surface(800, 600);
  TCanvas canvas(&surface);
  const std::string labels[] = {"2000", "2001", "2002", "-1250.5"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(canvas.TextWidth(labels[i++ % 4]));
}
BENCHMARK(BM_TextWidthAlternatingLabels);

// Texts too long for the width cache are laid out by Pango every time they change.
void BM_TextWidthAlternatingLongTexts(benchmark::State& state) {
  TRasterSurface surface(800, 600);
  TCanvas canvas(&surface);
  const std::string texts[] = {std::string(70, 'a') + " one", std::string(70, 'b') + " two"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(canvas.TextWidth(texts[i++ % 2]));
}
BENCHMARK(BM_TextWidthAlternatingLongTexts);

void BM_TextOutShortLabel(benchmark::State& state) {
  TRasterSurface surface(800, 600);
  TCanvas canvas(&surface);
  canvas.Brush().SetStyle(bsClear);
  for (auto _ : state) canvas.TextOut(100, 100, kLabel);
}
BENCHMARK(BM_TextOutShortLabel);

void BM_FillRect800x600(benchmark::State& state) {
  TRasterSurface surface(800, 600);
  TCanvas canvas(&surface);
  canvas.Brush().SetColor(clBtnFace);
  for (auto _ : state) canvas.FillRect(TRect{0, 0, 800, 600});
  state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(BM_FillRect800x600);

void BM_PatternFillRect800x600(benchmark::State& state) {
  TRasterSurface surface(800, 600);
  TCanvas canvas(&surface);
  TBitmap bitmap;
  bitmap.SetSize(8, 8);
  for (std::int32_t i = 0; i < 8; ++i) bitmap.SetPixel(i, i, clBlack);
  canvas.Brush().SetBitmap(&bitmap);
  for (auto _ : state) canvas.FillRect(TRect{0, 0, 800, 600});
  state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(BM_PatternFillRect800x600);

// What a chart layout measures: the title (DT_CALCRECT with word wrap), the line height and
// the widths of 16 X labels, 10 Y labels and 3 legend captions, switching fonts as it goes.
void BM_ChartLayoutMeasurement(benchmark::State& state) {
  TRasterSurface surface(800, 600);
  TCanvas canvas(&surface);
  std::vector<std::string> x, y;
  for (int i = 0; i < 16; ++i) x.push_back(i == 0 ? "0" : std::to_string(1999 + i));
  for (int i = 0; i < 10; ++i) y.push_back(std::to_string(i * 250 - 500));
  const std::string captions[] = {"Revenue", "Costs", "Profit trend"};
  for (auto _ : state) {
    canvas.Font().SetSize(14);
    canvas.Font().SetStyle({fsBold});
    TRect title{20, 20, 780, 20};
    DrawText(canvas.Handle(), "Financial results of the years 2000 to 2014", title,
             DT_CALCRECT | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
    canvas.Font().SetSize(8);
    canvas.Font().SetStyle({});
    std::int32_t sum = canvas.TextHeight("Ag");
    for (const auto& s : y) sum += canvas.TextWidth(s);
    for (const auto& s : captions) sum += canvas.TextWidth(s);
    for (const auto& s : x) sum += canvas.TextWidth(s);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ChartLayoutMeasurement)->Unit(benchmark::kMicrosecond);

void BM_LineWidth3(benchmark::State& state) {
  TRasterSurface surface(800, 600);
  TCanvas canvas(&surface);
  canvas.Pen().SetWidth(3);
  for (auto _ : state) {
    canvas.MoveTo(10, 590);
    canvas.LineTo(790, 10);
  }
}
BENCHMARK(BM_LineWidth3);

}  // namespace
