// A chart with fuzzed axes for real data: fixed ranges, zero in range, round steps, number,
// time and category X axes, a logarithmic Y axis, a second Y axis, separators, and fuzzed
// values, laid out, drawn, recorded into a metafile and hit-tested at fuzzed pixels. Sizes and
// counts stay small, so that a run explores many inputs.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "chart/PlumeChart.h"
#include "fuzz/FuzzInput.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"
#include "tests/support/EmfReader.h"

namespace {

// Mostly small numbers, sometimes any double (infinities and NaN among them).
double Number(TFuzzInput& in) {
  return in.Byte() < 32 ? in.Double() : double(in.Range(-1000, 1000)) / 4;
}

std::optional<double> End(TFuzzInput& in) {
  if (in.Bool()) return std::nullopt;
  return Number(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t MaxValues = 128;
  TFuzzInput in(data, size);
  const std::int32_t width = in.Range(-8, 500);
  const std::int32_t height = in.Range(-8, 400);
  const std::unique_ptr<TPlumeChart> chart = TPlumeChart::CreateOffscreen(160, 120);
  chart->BeginUpdate();
  TPlumeSeries* series = nullptr;
  std::size_t values = 0;
  for (int step = 0; step < 64 && !in.Empty(); ++step) {
    switch (in.Byte() % 8) {
      case 0:
        if (chart->SeriesList().size() < 6) {
          series = chart->AddSeries(TSeriesKind(in.Range(0, 2)));
          series->SetAxis(in.Bool() ? plume::saRight : plume::saLeft);
        }
        break;
      case 1:
      case 2:
        if (series != nullptr && values < MaxValues) {
          ++values;
          const double x = Number(in);
          const double y = Number(in);
          series->AddXY(x, y, in.String(10));
        }
        break;
      case 3: {
        const std::uint8_t flags = in.Byte();
        chart->SetAxisYIncludesZero(flags & 1);
        chart->SetAxisRoundSteps(flags & 2);
        chart->SetAxisYLog(flags & 4);
        chart->SetAxisY2RoundSteps(flags & 8);
        chart->SetAxisXOnePerValue(flags & 16);
        chart->SetShowY2Grid(flags & 32);
        chart->SetAxisXKind(plume::TAxisKind(in.Range(0, 2)));
        break;
      }
      case 4:
        chart->SetAxisYMin(End(in));
        chart->SetAxisYMax(End(in));
        break;
      case 5:
        chart->SetAxisXMin(End(in));
        chart->SetAxisXMax(End(in));
        chart->SetAxisY2Min(End(in));
        chart->SetAxisY2Max(End(in));
        break;
      case 6: {
        plume::TNumberFormat format;
        format.Pattern = in.String(12);
        if (in.Bool()) format.DecimalSeparator = in.String(3);
        format.ThousandSeparator = in.String(3);
        chart->SetNumberFormat(format);
        break;
      }
      case 7:
        chart->SetAxisXTimeZone(in.Bool() ? plume::TTimeZone::FixedOffset(in.Range(-50000, 50000))
                                          : plume::TTimeZone::Locate("Europe/Berlin"));
        break;
    }
  }
  chart->Calculate(width, height);
  {
    TRasterSurface surface(128, 96);
    TCanvas canvas(&surface);
    chart->DrawChart(canvas);
  }
  for (int i = 0; i < 4; ++i) {
    double x = 0, y = 0, y2 = 0;
    const std::int32_t column = in.Range(-10, 510);
    const std::int32_t row = in.Range(-10, 410);
    (void)chart->ClientToChart(column, row, x, y, y2);
    (void)chart->FormatValue(x, true);
    (void)chart->FormatValue(y);
  }
  const std::unique_ptr<TMetafile> metafile = chart->CreateMetafile();
  const emf::File file(metafile->Data());
  if (!file.Problems().empty()) FuzzFailure("metafile problems:\n" + file.ProblemText());
  return 0;
}
