// A chart built from fuzzed properties and values, laid out at a fuzzed size (read first, so
// that it varies with every input) and drawn on a raster and into a metafile, which the
// structural reader walks. Sizes, values and texts are kept small (a few hundred pixels, a few
// hundred values, short texts), with a rare extreme size: an input then takes milliseconds,
// so that a run explores many of them; the large cases have tests and benchmarks of their own.
#include <cstdint>
#include <memory>
#include <string>

#include "chart/PlumeChart.h"
#include "fuzz/FuzzInput.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"
#include "tests/support/EmfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t MaxSeries = 8;
  constexpr std::size_t MaxValues = 256;  // in all series together
  TFuzzInput in(data, size);
  // One size in 32 is any 32-bit value; the others are small.
  const auto side = [&in] { return in.Byte() < 8 ? in.Int32() : in.Range(-8, 400); };
  const auto extreme = [](std::int32_t v) { return v < -8 || v > 400; };
  const std::int32_t width = side();
  std::int32_t height = side();
  // Both sides extreme lay out and draw thousands of ticks and labels, some 50 times the work
  // of a small chart, and inputs that found such a size keep it when mutated: only one input
  // in 16 (by its length, so that every byte keeps its meaning) keeps both, the others get a
  // small height from the same bytes.
  if (extreme(width) && extreme(height) && size % 16 != 0) {
    height = std::int32_t(std::uint32_t(height) % 409) - 8;
  }

  const std::unique_ptr<TPlumeChart> chart = TPlumeChart::CreateOffscreen(160, 120);
  chart->BeginUpdate();
  TPlumeSeries* series = nullptr;
  std::size_t values = 0;
  for (int step = 0; step < 96 && !in.Empty(); ++step) {
    {
      switch (in.Byte() % 12) {
        case 0:
          if (chart->SeriesList().size() < MaxSeries) {
            series = chart->AddSeries(TSeriesKind(in.Range(0, 2)));
          }
          break;
        case 1:
        case 2:
        case 3:
          if (series != nullptr && values < MaxValues) {
            ++values;
            // One read per statement: the order of a call's arguments is the compiler's choice,
            // and an input must mean the same to every build that replays it.
            const double x = in.Double();
            const double y = in.Double();
            series->AddXY(x, y, in.String(12));
          }
          break;
        case 4:
          if (series != nullptr) series->SetCaption(in.String(24));
          break;
        case 5:
          chart->SetTitle(in.String(48));
          break;
        case 6:
          chart->SetAxisXTitle(in.String(24));
          chart->SetAxisYTitle(in.String(24));
          break;
        case 7:
          chart->SetAxisXScale(in.Float());
          chart->SetAxisYScale(in.Float());
          break;
        case 8: {
          const std::uint8_t flags = in.Byte();
          chart->SetShowLegend(flags & 1);
          chart->SetShowTitle(flags & 2);
          chart->SetShowXGrid(flags & 4);
          chart->SetShowYGrid(flags & 8);
          chart->SetAxisXOnePerValue(flags & 16);
          chart->SetMonochrome(flags & 32);
          break;
        }
        case 9:
          if (series != nullptr) series->Clear();
          break;
        case 10:
          chart->ClearSeries();
          series = nullptr;
          break;
        case 11:
          if (series != nullptr && values + 8 <= MaxValues) {
            values += 8;
            const double x = in.Double();
            for (int i = 0; i < 8; ++i) series->AddXY(x + i, in.Float());
          }
          break;
      }
    }
  }
  {
    chart->Calculate(width, height);
    TRasterSurface surface(128, 96);
    {
      TCanvas canvas(&surface);
      chart->DrawChart(canvas);
    }
    std::unique_ptr<TMetafile> metafile = chart->CreateMetafile();
    const emf::File file(metafile->Data());
    if (!file.Problems().empty()) FuzzFailure("metafile problems:\n" + file.ProblemText());
  }
  return 0;
}
