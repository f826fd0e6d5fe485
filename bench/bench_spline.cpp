// Speed of the spline: building interpolated curves, evaluating, drawing, searching and adding
// many points.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceContext.h"
#include "spline/BSplines.h"

namespace {

// A device context that only counts the calls it receives, so that drawing costs no pixels.
class TCountingContext : public TDeviceContext {
 public:
  // Counts moves, lines and ellipses only; the other overrides do nothing, so calls to them leave
  // no trace here.
  std::int64_t calls = 0;

 protected:
  void DoMoveTo(TPoint) override { ++calls; }
  void DoLine(TPoint, TPoint) override { ++calls; }
  void DoEllipse(const TRect&) override { ++calls; }
  void DoRectangle(const TRect&) override {}
  void DoPolygon(std::span<const TPoint>) override {}
  void DoFillRect(const TRect&) override {}
  void DoTextOut(std::int32_t, std::int32_t, std::string_view) override {}
  void PushClip(const TRect&) override {}
  void PopClip() override {}
};

// A chart-like interpolated spline through count points, in pixel coordinates.
void FillWave(TBSpline& spline, std::int32_t count) {
  spline.Clear();
  // X rises by 3 per point, so 249 points span 40 to 40 + 248 * 3 = 784; Y stays within 180 to
  // 420.
  for (std::int32_t i = 0; i < count; ++i)
    spline.AddPoint(TVertex{float(40 + i * 3), float(300 + std::sin(i * 0.4) * 120.0)});
  spline.SetInterpolated(true);
  spline.SetNumberOfLines(600);
}

void BM_BuildInterpolated(benchmark::State& state) {
  const auto count = std::int32_t(state.range(0));
  TBSpline spline;
  FillWave(spline, count);
  // Writing back the value already there keeps the curve the same in every iteration, so each
  // rebuild does equal work.
  const TVertex first = spline.FGetPoint(1);
  for (auto _ : state) {
    spline.FSetPoint(1, first);  // invalidates, so that the next use rebuilds
    benchmark::DoNotOptimize(spline.NumberOfVertices());
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_BuildInterpolated)->Arg(50)->Arg(100)->Arg(249)->Complexity(benchmark::oN);

void BM_CurvePoint(benchmark::State& state) {
  TBSpline spline;
  FillWave(spline, 249);
  // Builds the curve before the timing starts, so that the loop measures evaluation alone.
  spline.NumberOfVertices();
  long double T = 0.0L;
  for (auto _ : state) {
    benchmark::DoNotOptimize(spline.CurvePoint(T));
    // About 997 steps sweep T from 0 to 1 before it wraps, so the calls cover the whole curve
    // rather than one spot.
    T += 1.0L / 997.0L;
    if (T > 1.0L) T = 0.0L;
  }
}
BENCHMARK(BM_CurvePoint);

void BM_Draw600Lines(benchmark::State& state) {
  TBSpline spline;
  FillWave(spline, 249);
  spline.NumberOfVertices();
  // Declared before the canvas that takes its address, so it is destroyed after it.
  TCountingContext dc;
  TCanvas canvas(&dc);
  for (auto _ : state) spline.Draw(canvas);
  benchmark::DoNotOptimize(dc.calls);
}
BENCHMARK(BM_Draw600Lines);

void BM_KnownX(benchmark::State& state) {
  TBSpline spline;
  FillWave(spline, 249);
  spline.NumberOfVertices();
  TKnownResults results;
  // 40 + 372 + 1.5 = 413.5, halfway between the neighbouring points at 412 and 415, so the search
  // cannot end on a given point.
  const float middle = 40 + 124 * 3 + 1.5f;
  for (auto _ : state) benchmark::DoNotOptimize(spline.KnownX(middle, results));
}
BENCHMARK(BM_KnownX);

void BM_AddMillionPoints(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh spline each time puts growth from empty, and the freeing, inside the measurement.
    TBSpline spline;
    for (std::int32_t i = 0; i < 1000000; ++i) spline.AddPoint(TVertex{float(i), float(i & 255)});
    benchmark::DoNotOptimize(spline.NumberOfPoints());
  }
}
BENCHMARK(BM_AddMillionPoints)->Unit(benchmark::kMillisecond);

}  // namespace
