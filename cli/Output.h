#pragma once
// The output of a chart: its format, its bytes as the chart saves them, and the one place
// where they are written (through SaveFileAtomically, so an error leaves an existing file as
// it was).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chart/SaveOptions.h"
#include "cli/ChartHost.h"
#include "platform/base/FileSave.h"

// "png", "svg", "pdf" or "emf" (any case); nothing for other names.
std::optional<TChartFormat> OutputFormatNamed(std::string_view Name);
// The format of Path by its extension; nothing when the extension is none of the four.
std::optional<TChartFormat> OutputFormatOfPath(const std::string& Path);

// The chart as a file of the format, at the description's size; Scale multiplies the pixels
// of a PNG picture; BarsTooNarrow, when given, tells whether the picture's layout has bars
// narrower than a pixel. Raises a data error when the picture cannot be made.
std::vector<std::uint8_t> EncodeChart(TChartHost& Host, const TChartDescription& Chart,
                                      TChartFormat Format, bool* BarsTooNarrow = nullptr);

// Writes Bytes to Path ("-": standard output). Raises a data error naming the file and the
// reason when it cannot be written.
void WriteOutput(const std::string& Path, std::span<const std::uint8_t> Bytes,
                 const TFileSaveOptions& Options = {});
