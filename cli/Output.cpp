#include "cli/Output.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cli/CliError.h"
#include "platform/base/FileSave.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Metafile.h"
#include "platform/ui/WindowBackend.h"

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return lower;
}

std::vector<std::uint8_t> EncodePng(TChartHost& host, double scale) {
  if (scale != 1.0) throw DataError("PNG pictures at a scale other than 1 are not available yet");
  return host.Chart().Window().Surface().EncodePng();
}

std::vector<std::uint8_t> EncodeEmf(TChartHost& host) {
  std::unique_ptr<TMetafile> metafile = host.Chart().CreateMetafile();
  return metafile->Data();
}

}  // namespace

std::optional<TOutputFormat> OutputFormatNamed(std::string_view Name) {
  const std::string name = Lower(Name);
  if (name == "png") return TOutputFormat::Png;
  if (name == "svg") return TOutputFormat::Svg;
  if (name == "pdf") return TOutputFormat::Pdf;
  if (name == "emf") return TOutputFormat::Emf;
  return std::nullopt;
}

std::optional<TOutputFormat> OutputFormatOfPath(const std::string& Path) {
  const std::string extension = std::filesystem::path(Path).extension().string();
  if (extension.size() < 2) return std::nullopt;
  return OutputFormatNamed(std::string_view(extension).substr(1));
}

std::string_view OutputFormatName(TOutputFormat Format) {
  switch (Format) {
    case TOutputFormat::Png:
      return "png";
    case TOutputFormat::Svg:
      return "svg";
    case TOutputFormat::Pdf:
      return "pdf";
    case TOutputFormat::Emf:
      return "emf";
  }
  return "png";
}

std::vector<std::uint8_t> EncodeChart(TChartHost& Host, TOutputFormat Format, double Scale) {
  try {
    switch (Format) {
      case TOutputFormat::Png:
        return EncodePng(Host, Scale);
      case TOutputFormat::Emf:
        return EncodeEmf(Host);
      case TOutputFormat::Svg:
      case TOutputFormat::Pdf:
        break;
    }
  } catch (const Exception& e) {
    throw DataError(e.Message());
  }
  throw DataError(Lower(OutputFormatName(Format)) + " output is not available yet");
}

void WriteOutput(const std::string& Path, std::span<const std::uint8_t> Bytes) {
  if (Path == "-") {
    if (std::fwrite(Bytes.data(), 1, Bytes.size(), stdout) != Bytes.size() ||
        std::fflush(stdout) != 0)
      throw DataError(std::string("cannot write to standard output: ") + std::strerror(errno));
    return;
  }
  try {
    SaveFileAtomically(Path, Bytes);
  } catch (const Exception& e) {
    throw DataError(e.Message());
  }
}
