// The command line's data files: any bytes read as CSV, TSV or JSON, with whatever separator,
// decimal mark and date form a user may fix. A file either gives a chart or a data or usage
// error that names the fault; a chart that was read is drawn, small, in one of the formats.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "cli/CliError.h"
#include "cli/Render.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzInput in(data, size);
  static const char* const kFormats[] = {"csv", "tsv", "json"};
  const std::string format = kFormats[in.Range(0, 2)];
  TCsvDialectChoice dialect;
  if (in.Bool()) dialect.Separator = ",;\t "[in.Range(0, 3)];
  if (in.Bool()) dialect.Decimal = in.Bool() ? ',' : '.';
  if (in.Bool()) dialect.DateFormat = in.String(24);
  const auto drawIn = static_cast<TChartFormat>(in.Range(0, 3));

  std::istringstream text(in.Rest());
  TChartDescription chart;
  try {
    chart = ReadChartFrom(text, "input", format, dialect);
  } catch (const ECliError& e) {
    if (std::string(e.what()).empty()) FuzzFailure("an error without a message");
    return 0;
  }
  // The size a description asks for is the reader's to check; drawing stays small and quick.
  chart.Width = std::clamp(chart.Width, MinChartSide, 160);
  chart.Height = std::clamp(chart.Height, MinChartSide, 120);
  chart.Scale = 1.0;
  try {
    if (RenderChartBytes(chart, drawIn).empty()) FuzzFailure("a chart drawn as no bytes");
  } catch (const ECliError& e) {
    if (std::string(e.what()).empty()) FuzzFailure("an error without a message");
  }
  return 0;
}
