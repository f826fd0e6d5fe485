/*
 * Turns a chart held by its host into the bytes of a picture file, and puts finished bytes on
 * standard output or on disk. Format names and paths go through the same lookup, so both accept
 * the same formats. An Exception from drawing or saving leaves as a DataError with its message
 * unchanged.
 */
#include "cli/Output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/CliError.h"
#include "platform/base/FileSave.h"
#include "platform/base/SysUtils.h"

std::optional<TChartFormat> OutputFormatNamed(std::string_view Name) {
  // The name is tried as an extension: "svg" is looked up as "chart.svg".
  return OutputFormatOfPath("chart." + std::string(Name));
}

std::optional<TChartFormat> OutputFormatOfPath(const std::string& Path) {
  TChartFormat format = cfPng;
  if (!TPlumeChart::FormatFromFileName(Path, format)) return std::nullopt;
  return format;
}

std::vector<std::uint8_t> EncodeChart(TChartHost& Host, const TChartDescription& Chart,
                                      TChartFormat Format, bool* BarsTooNarrow) {
  TSaveOptions options;
  options.Width = Chart.Width;
  options.Height = Chart.Height;
  options.Scale = Chart.Scale;
  options.Simplify = Chart.Simplify;
  options.SharpMetafile = true;  // EMF: lines one pixel wide in every reader
  try {
    if (BarsTooNarrow == nullptr) return Host.Chart().SaveToBytes(Format, options);
    TChartLayout drawn;
    std::vector<std::uint8_t> bytes = Host.Chart().SaveToBytes(Format, options, drawn);
    *BarsTooNarrow = drawn.BarsTooNarrow;
    return bytes;
  } catch (const Exception& e) {
    throw DataError(e.Message());
  }
}

void WriteOutput(const std::string& Path, std::span<const std::uint8_t> Bytes,
                 const TFileSaveOptions& Options) {
  if (Path == "-") {
    // The flush belongs to the check: fwrite may only fill the buffer, and a full disk shows up
    // when it is emptied.
    if (std::fwrite(Bytes.data(), 1, Bytes.size(), stdout) != Bytes.size() ||
        std::fflush(stdout) != 0)
      throw DataError(std::string("cannot write to standard output: ") + std::strerror(errno));
    return;
  }
  try {
    SaveFileAtomically(Path, Bytes, Options);
  } catch (const Exception& e) {
    throw DataError(e.Message());
  }
}
