#pragma once
// The output formats and the one place that turns a chart into the bytes of each; every file
// is written through SaveFileAtomically, so an error leaves an existing file as it was.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ChartHost.h"

enum class TOutputFormat : std::uint8_t { Png, Svg, Pdf, Emf };

// "png", "svg", "pdf" or "emf" (any case); nothing for other names.
std::optional<TOutputFormat> OutputFormatNamed(std::string_view Name);
// The format of Path by its extension; nothing when the extension is none of the four.
std::optional<TOutputFormat> OutputFormatOfPath(const std::string& Path);
std::string_view OutputFormatName(TOutputFormat Format);

// The chart as a file of the format. Scale multiplies the pixels of a PNG picture; the vector
// formats keep their nominal size. Raises a data error when the picture cannot be made.
std::vector<std::uint8_t> EncodeChart(TChartHost& Host, TOutputFormat Format, double Scale);

// Writes Bytes to Path ("-": standard output). Raises a data error naming the file and the
// reason when it cannot be written.
void WriteOutput(const std::string& Path, std::span<const std::uint8_t> Bytes);
