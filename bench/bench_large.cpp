// Large data sets as a user draws them: three line series of n values each
// (y = 1000 sin(0.001 i + k) + (i mod 97) + 300 k, x = i) on an 800 x 600 chart, added, laid
// out, drawn and saved as PNG. Prints the time of each phase per value (adding one by one with
// the values computed on the way, and handing over ready arrays in bulk), the process's peak
// memory, and a hash of the pixels, so that a faster build can be checked against an older one
// at any size.
//
//   bench_large                 10^3 .. 10^6 values per series, each phase timed in turn
//   bench_large --full          the same up to 3 x 10^6
//   bench_large --values N      one run of N values per series, as a user's program does it
//                               (for whole-process timing); with --save PATH the PNG is kept
//   bench_large --demo          the demo chart's SavePng time and file size
//   bench_large --demo-png PATH the demo chart laid out, drawn and saved once (whole-process
//                               timing against the start-up floor)
//   --no-markers                the series draw no markers (TPlumeSeries::SetShowMarkers)
//   --bulk                      each series' values added from arrays in one call
//   --adopt                     as --bulk, the series taking over the host's vectors
//                               (AddXY(std::vector&&, std::vector&&)) instead of copying them
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"

namespace {

constexpr std::int32_t kWidth = 800;
constexpr std::int32_t kHeight = 600;

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start) {
  return std::chrono::duration<double>(TClock::now() - start).count();
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// FNV-1a over the surface's pixels, row by row.
std::uint64_t PixelHash(const TRasterSurface& surface) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::int32_t y = 0; y < surface.Height(); ++y) {
    for (std::int32_t x = 0; x < surface.Width(); ++x) {
      const TColor c = surface.Pixel(x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        h ^= (std::uint32_t(c) >> shift) & 0xFF;
        h *= 1099511628211ull;
      }
    }
  }
  return h;
}

// The values of series k: 1000 sin(0.001 i + k) + (i mod 97) + 300 k, made 256 at a time. The
// sine is taken afresh at the start of each block and carried on within it by the angle-sum rule
// with a table of sin(0.001 j) and cos(0.001 j), so it stays within 10^-11 of std::sin at a few
// operations a value: the host makes its data about as fast as a vectorised array library does,
// and the timings are the chart's.
class TWave {
 public:
  static constexpr std::size_t kBlock = 256;

  explicit TWave(int k) : K_(k) {}

  // The next `count` values (at most kBlock); they stay valid until the next call.
  const double* NextBlock(std::size_t count) {
    static const TTable table;
    const double angle = 0.001 * double(Start_) + K_;
    const double c = std::cos(angle), s = std::sin(angle);
    for (std::size_t j = 0; j < count; ++j) {
      Block_[j] = 1000.0 * (s * table.Cos[j] + c * table.Sin[j]) + double(Mod_) + 300.0 * K_;
      if (++Mod_ == 97) Mod_ = 0;
    }
    Start_ += std::int64_t(count);
    return Block_;
  }

  double Next() {
    if (Used_ == kBlock) {
      NextBlock(kBlock);
      Used_ = 0;
    }
    return Block_[Used_++];
  }

 private:
  struct TTable {
    double Cos[kBlock], Sin[kBlock];
    TTable() {
      for (std::size_t j = 0; j < kBlock; ++j) {
        Cos[j] = std::cos(0.001 * double(j));
        Sin[j] = std::sin(0.001 * double(j));
      }
    }
  };
  int K_;
  std::int64_t Start_ = 0;
  int Mod_ = 0;
  double Block_[kBlock] = {};
  std::size_t Used_ = kBlock;
};

// Filled without zeroing first, as a host fills the arrays it hands over.
std::vector<double> WaveValues(std::int64_t n, int k) {
  std::vector<double> ys;
  ys.reserve(static_cast<std::size_t>(n));
  TWave wave(k);
  while (ys.size() < ys.capacity()) {
    const std::size_t count = std::min(TWave::kBlock, ys.capacity() - ys.size());
    const double* block = wave.NextBlock(count);
    ys.insert(ys.end(), block, block + count);
  }
  return ys;
}

// 0, 1, ..., n - 1.
std::vector<double> Steps(std::int64_t n) {
  std::vector<double> xs;
  xs.reserve(static_cast<std::size_t>(n));
  double block[TWave::kBlock];
  while (xs.size() < xs.capacity()) {
    const std::size_t count = std::min(TWave::kBlock, xs.capacity() - xs.size());
    for (std::size_t j = 0; j < count; ++j) block[j] = double(xs.size() + j);
    xs.insert(xs.end(), block, block + count);
  }
  return xs;
}

struct TOptions {
  bool Markers = true;
  bool Bulk = false;
  bool Adopt = false;  // with Bulk: the vectors are handed over, not copied
};

class TLargeChart {
 public:
  TLargeChart() : Chart_(TPlumeChart::CreateOffscreen(kWidth, kHeight)) { Chart_->BeginUpdate(); }
  TPlumeChart& Chart() { return *Chart_; }

  void AddSeries(std::int64_t n, const TOptions& options) {
    std::vector<double> xs, ys;
    for (int k = 0; k < 3; ++k) {
      TPlumeSeries* series = Chart_->AddSeries(skLine);
      series->SetShowMarkers(options.Markers);
      if (options.Bulk) {
        // The host's arrays, filled first, then handed over at once.
        xs = Steps(n);
        ys = WaveValues(n, k);
        series->AddXY(xs, ys);
      } else {
        TWave wave(k);
        for (std::int64_t i = 0; i < n; ++i) series->AddXY(double(i), wave.Next());
      }
    }
  }

 private:
  std::unique_ptr<TPlumeChart> Chart_;
};

struct TPhaseTimes {
  double Add = 0, Bulk = 0, Calculate = 0, Draw = 0, Save = 0;
  std::size_t PngBytes = 0;
  std::uint64_t Hash = 0;
};

// Runs f at least once and until at least minSeconds have passed; the fastest run counts.
template <class F>
double Fastest(double minSeconds, F f) {
  double best = 1e300, total = 0;
  int runs = 0;
  while (runs < 3 || total < minSeconds) {
    const auto start = TClock::now();
    f();
    const double t = SecondsSince(start);
    best = std::min(best, t);
    total += t;
    ++runs;
    if (runs >= 1000) break;
  }
  return best;
}

// Handing over arrays the host already holds: the fastest of a few runs, each on a new chart,
// of the three bulk AddXY calls alone.
double BulkAddSeconds(std::int64_t n) {
  const std::vector<double> xs = Steps(n);
  std::vector<std::vector<double>> ys;
  for (int k = 0; k < 3; ++k) ys.push_back(WaveValues(n, k));
  double best = 1e300;
  for (int run = 0; run < 5; ++run) {
    TLargeChart chart;
    std::vector<TPlumeSeries*> series;
    for (int k = 0; k < 3; ++k) series.push_back(chart.Chart().AddSeries(skLine));
    const auto start = TClock::now();
    for (int k = 0; k < 3; ++k) series[std::size_t(k)]->AddXY(xs, ys[std::size_t(k)]);
    best = std::min(best, SecondsSince(start));
  }
  return best;
}

TPhaseTimes MeasureSize(std::int64_t n, const TOptions& options, double minSeconds) {
  TPhaseTimes times;
  TRasterSurface surface(kWidth, kHeight);
  TCanvas canvas(&surface);
  {
    // Adding is timed on fresh charts, the last one of which is kept for the other phases.
    std::unique_ptr<TLargeChart> chart;
    times.Add = Fastest(minSeconds, [&] {
      chart.reset();
      chart = std::make_unique<TLargeChart>();
      chart->AddSeries(n, options);
    });
    times.Bulk = BulkAddSeconds(n);
    TPlumeChart& c = chart->Chart();
    times.Calculate = Fastest(minSeconds, [&] { c.Calculate(kWidth, kHeight); });
    times.Draw = Fastest(minSeconds, [&] { c.DrawChart(canvas); });
    const std::string path =
        (std::filesystem::temp_directory_path() / "plume_bench_large.png").string();
    times.Save = Fastest(minSeconds, [&] { surface.SavePng(path); });
    times.PngBytes = std::filesystem::file_size(path);
    std::filesystem::remove(path);
  }
  times.Hash = PixelHash(surface);
  return times;
}

int RunDecades(bool full, const TOptions& options) {
  std::vector<std::int64_t> sizes = {1000, 10000, 100000, 1000000};
  if (full) sizes.push_back(3000000);
  std::printf("%-10s %12s %12s %12s %12s %10s %10s  %s\n", "values", "add ns/v", "bulk ns/v",
              "calc ns/v", "draw ns/v", "save ms", "peak MiB", "pixel hash");
  for (std::int64_t n : sizes) {
    const double total = 3.0 * double(n);
    const TPhaseTimes t = MeasureSize(n, options, 0.3);
    std::printf("%-10lld %12.2f %12.2f %12.2f %12.2f %10.2f %10.1f  %016llx\n", (long long)n,
                t.Add / total * 1e9, t.Bulk / total * 1e9, t.Calculate / total * 1e9,
                t.Draw / total * 1e9, t.Save * 1e3, PeakMiB(), (unsigned long long)t.Hash);
  }
  return 0;
}

// One pass as a program would make it: add, lay out, draw, save. With --bulk the host's arrays
// are made first and not timed, so that the figures are the chart's alone; the total per value
// is printed with its ratio to the goal (15 ns a value without markers, 40 ns with them).
int RunOnce(std::int64_t n, const TOptions& options, const std::string& savePath) {
  std::vector<double> xs;
  std::vector<std::vector<double>> ys, ownXs;
  double made = 0;
  if (options.Bulk) {
    const auto making = TClock::now();
    for (int k = 0; k < 3; ++k) {
      // Each series takes over a vector of X values of its own; copies share one.
      if (options.Adopt) {
        ownXs.push_back(Steps(n));
      } else if (k == 0) {
        xs = Steps(n);
      }
      ys.push_back(WaveValues(n, k));
    }
    made = SecondsSince(making);
  }
  const auto start = TClock::now();
  TLargeChart chart;
  if (options.Bulk) {
    for (int k = 0; k < 3; ++k) {
      TPlumeSeries* series = chart.Chart().AddSeries(skLine);
      series->SetShowMarkers(options.Markers);
      if (options.Adopt) {
        series->AddXY(std::move(ownXs[std::size_t(k)]), std::move(ys[std::size_t(k)]));
      } else {
        series->AddXY(xs, ys[std::size_t(k)]);
      }
    }
  } else {
    chart.AddSeries(n, options);
  }
  const double added = SecondsSince(start);
  chart.Chart().Calculate(kWidth, kHeight);
  const double calculated = SecondsSince(start);
  TRasterSurface surface(kWidth, kHeight);
  TCanvas canvas(&surface);
  chart.Chart().DrawChart(canvas);
  const double drawn = SecondsSince(start);
  const std::string path =
      savePath.empty()
          ? (std::filesystem::temp_directory_path() / "plume_bench_large_once.png").string()
          : savePath;
  surface.SavePng(path);
  const double saved = SecondsSince(start);
  if (savePath.empty()) std::filesystem::remove(path);
  const double perValue = 1e9 / (3.0 * double(n));
  const double goal = options.Markers ? 40.0 : 15.0;
  std::printf(
      "values %lld: add %.3f s, calculate %.3f s, draw %.3f s, save %.3f s; "
      "peak %.1f MiB; pixel hash %016llx\n",
      (long long)n, added, calculated - added, drawn - calculated, saved - drawn, PeakMiB(),
      (unsigned long long)PixelHash(surface));
  std::printf(
      "ns a value: add %.2f, calculate %.2f, draw %.2f, save %.2f, total %.2f = %.2f x the "
      "goal of %.0f ns%s\n",
      added * perValue, (calculated - added) * perValue, (drawn - calculated) * perValue,
      (saved - drawn) * perValue, saved * perValue, saved * perValue / goal, goal,
      options.Bulk ? "" : " (adding includes making the values)");
  if (options.Bulk) std::printf("making the host's arrays (not counted): %.3f s\n", made);
  return 0;
}

// The demo chart, off screen, laid out and drawn on `surface`.
void DrawDemo(TRasterSurface& surface) {
  const std::unique_ptr<TPlumeChart> chart = TPlumeChart::CreateOffscreen(kWidth, kHeight);
  chart->BeginUpdate();
  ApplyDemoSettings(*chart);
  AddDemoSeries(*chart);
  TCanvas canvas(&surface);
  chart->Calculate(kWidth, kHeight);
  chart->DrawChart(canvas);
}

int RunDemoOnce(const std::string& path) {
  TRasterSurface surface(kWidth, kHeight);
  DrawDemo(surface);
  surface.SavePng(path);
  return 0;
}

int RunDemo() {
  TRasterSurface surface(kWidth, kHeight);
  DrawDemo(surface);
  const std::string path =
      (std::filesystem::temp_directory_path() / "plume_bench_demo.png").string();
  std::vector<double> runs;
  for (int i = 0; i < 50; ++i) {
    const auto start = TClock::now();
    surface.SavePng(path);
    runs.push_back(SecondsSince(start));
  }
  std::vector<double> encodes;
  for (int i = 0; i < 50; ++i) {
    const auto start = TClock::now();
    const std::vector<std::uint8_t> bytes = surface.EncodePng();
    encodes.push_back(SecondsSince(start));
  }
  std::sort(runs.begin(), runs.end());
  std::sort(encodes.begin(), encodes.end());
  std::printf(
      "demo SavePng: median %.2f ms, fastest %.2f ms, %llu bytes; EncodePng alone: "
      "median %.2f ms\n",
      runs[runs.size() / 2] * 1e3, runs.front() * 1e3,
      (unsigned long long)std::filesystem::file_size(path), encodes[encodes.size() / 2] * 1e3);
  std::filesystem::remove(path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  bool full = false, demo = false;
  std::int64_t once = 0;
  std::string savePath, demoPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--full") {
      full = true;
    } else if (arg == "--demo") {
      demo = true;
    } else if (arg == "--demo-png" && i + 1 < argc) {
      demoPath = argv[++i];
    } else if (arg == "--no-markers") {
      options.Markers = false;
    } else if (arg == "--bulk") {
      options.Bulk = true;
    } else if (arg == "--adopt") {
      options.Bulk = options.Adopt = true;
    } else if (arg == "--values" && i + 1 < argc) {
      once = std::atoll(argv[++i]);
    } else if (arg == "--save" && i + 1 < argc) {
      savePath = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--full] [--demo] [--demo-png PATH] [--no-markers] [--bulk] "
                   "[--adopt] [--values N [--save PATH]]\n",
                   argv[0]);
      return 2;
    }
  }
  if (!demoPath.empty()) return RunDemoOnce(demoPath);
  if (demo) return RunDemo();
  if (once > 0) return RunOnce(once, options, savePath);
  return RunDecades(full, options);
}
