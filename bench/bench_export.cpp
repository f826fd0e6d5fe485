// Saving the demo chart, in process: the pixel-exact raster (the reference the other formats
// are measured against), SVG, PDF, PNG at scale 2 and the EMF. Each save reports the file size
// in the counter "bytes"; the goal is SVG, PDF and the scale-2 PNG within 3x the raster's
// time, SVG and PDF smaller than the EMF. The drawing and the PNG encoding are also measured
// on their own, to show where the time goes.
#include <benchmark/benchmark.h>

#include <memory>

#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/graphics/VectorSurface.h"

namespace {

struct TBenchChart {
  TBenchChart() {
    ApplyDemoSettings(*Chart);
    AddDemoSeries(*Chart);
  }
  std::unique_ptr<TPlumeChart> Chart = TPlumeChart::CreateOffscreen(800, 600);
};

// The 1x raster draw alone: DrawChart on an 800 x 600 surface, as the window paints.
void BM_RasterDraw(benchmark::State& state) {
  TBenchChart b;
  TRasterSurface surface(800, 600);
  TCanvas canvas(&surface);
  for (auto _ : state) {
    b.Chart->DrawChart(canvas);
    benchmark::DoNotOptimize(surface.CairoSurface());
  }
}
BENCHMARK(BM_RasterDraw)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state, TChartFormat format, double scale) {
  TBenchChart b;
  TSaveOptions options;
  options.Scale = scale;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = b.Chart->SaveToBytes(format, options).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK_CAPTURE(BM_Save, png_1x, cfPng, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, svg, cfSvg, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, pdf, cfPdf, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, png_2x, cfPng, 2.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, emf, cfEmf, 1.0)->Unit(benchmark::kMillisecond);

// DrawChart on the vector surface alone, without completing the document (the scale-2
// image: the anti-aliased drawing of 1600 x 1200 pixels, before PNG encoding).
void BM_VectorDraw(benchmark::State& state, TVectorFormat format, double scale) {
  TBenchChart b;
  b.Chart->Calculate(800, 600);
  for (auto _ : state) {
    TVectorSurface surface(format, 800, 600, scale);
    TCanvas canvas(&surface);
    b.Chart->DrawChart(canvas);
  }
}
BENCHMARK_CAPTURE(BM_VectorDraw, svg, vfSvg, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VectorDraw, pdf, vfPdf, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VectorDraw, image_2x, vfImage, 2.0)->Unit(benchmark::kMillisecond);

// PNG encoding alone, of the 1x and the 2x picture: where the time of a PNG save goes.
void BM_EncodePng(benchmark::State& state) {
  TBenchChart b;
  const auto side = std::int32_t(state.range(0));
  TRasterSurface surface(800 * side, 600 * side);
  TCanvas canvas(&surface);
  b.Chart->DrawChart(canvas);
  for (auto _ : state) benchmark::DoNotOptimize(surface.EncodePng());
}
BENCHMARK(BM_EncodePng)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
