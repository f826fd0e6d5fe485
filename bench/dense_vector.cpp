// Dense data in the vector formats, timed and measured from outside (/usr/bin/time -v):
//   dense_vector COUNT FILE [--no-simplify]
// draws one bare line series of COUNT values (a noisy wave) at 800 x 600 and saves it to FILE
// (.svg, .pdf, .emf or .png). The peak resident size less the chart's own values (24 bytes
// each) is what the export costs; the file's size is printed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "platform/ui/Forms.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dense_vector COUNT FILE [--no-simplify]\n");
    return 2;
  }
  const auto count = std::size_t(std::strtoull(argv[1], nullptr, 10));
  const std::string file = argv[2];
  TSaveOptions options;
  options.Width = 800;
  options.Height = 600;
  if (argc > 3 && std::string(argv[3]) == "--no-simplify") options.Simplify = false;

  auto form = std::make_unique<TForm>(nullptr);
  TPlumeChart* chart = TComponent::Create<TPlumeChart>(form.get());
  chart->SetParent(form.get());
  chart->SetBounds(0, 0, 800, 600);
  chart->BeginUpdate();
  chart->SetShowLegend(false);
  TPlumeSeries* series = chart->AddSeries(skLine);
  series->SetShowMarkers(false);
  series->Reserve(count);
  // Added a block at a time, so that the program holds no copy of the values.
  constexpr std::size_t kBlock = 1 << 16;
  std::vector<double> x, y;
  std::uint64_t noise = 88172645463325252ull;
  for (std::size_t at = 0; at < count; at += kBlock) {
    const std::size_t n = std::min(kBlock, count - at);
    x.resize(n);
    y.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      noise ^= noise << 13;
      noise ^= noise >> 7;
      noise ^= noise << 17;
      const double t = double(at + i);
      x[i] = t;
      y[i] = 50 + 30 * std::sin(t * 6.0 / double(count)) + double(noise % 1000) / 100;
    }
    series->AddXY(x, y);
  }
  x = {};
  y = {};
  chart->EndUpdate();
  chart->SaveToFile(file, options);
  std::printf("%zu values -> %s: %ju bytes\n", count, file.c_str(),
              std::uintmax_t(std::filesystem::file_size(file)));
  return 0;
}
