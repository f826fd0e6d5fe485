/*
 * Carries one chart from its input to its output: the input's format is settled, the stream is
 * parsed into a description, the command line's settings are laid over it, and the drawn bytes are
 * written. Reading and drawing are separate steps that meet only in the description, so each can
 * be used without the other. Wrong usage is raised as UsageError, and unreadable input as
 * DataError.
 */
#include "cli/Render.h"

#include <algorithm>
#include <cstdio>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "cli/ChartHost.h"
#include "cli/CliError.h"
#include "cli/CsvReader.h"
#include "cli/JsonBounds.h"
#include "cli/JsonReader.h"

namespace {

// A format that is given wins over the extension and is returned as it stands. Otherwise the
// extension decides without regard to case, so "DATA.TAB" is read as tsv.
std::string InputFormatOf(const std::string& path, const std::string& format) {
  if (!format.empty()) return format;
  if (path == "-") throw UsageError("reading standard input needs --format csv, tsv or json");
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".csv") return "csv";
  if (extension == ".tsv" || extension == ".tab") return "tsv";
  if (extension == ".json") return "json";
  throw UsageError("cannot tell the format of \"" + path +
                   "\" from its extension: give --format csv, tsv or json");
}

}  // namespace

TChartDescription ReadChartFrom(std::istream& in, const std::string& path,
                                const std::string& format, TCsvDialectChoice dialect) {
  if (format == "json") {
    const std::string name = path == "-" ? "<stdin>" : path;
    // Read in pieces, each checked as it comes: a file of one endless number fails at once.
    TJsonBounds bounds(name);
    std::string text;
    std::vector<char> piece(std::size_t(1) << 20);
    // The last read usually comes up short and sets the end-of-file and fail bits, but its bytes
    // still count: gcount tells how many arrived. The loop then ends at its next test.
    while (in) {
      in.read(piece.data(), std::streamsize(piece.size()));
      const std::string_view got(piece.data(), std::size_t(in.gcount()));
      bounds.Feed(got);
      text += got;
    }
    // Only bad() means a real read error here; fail() is also set by an ordinary end of input.
    if (in.bad()) throw DataError(path + ": read error");
    return ReadJsonChart(text, name, false);
  }
  // Tab is only the default for tsv: a separator already fixed in the dialect is kept.
  if (format == "tsv" && !dialect.Separator) dialect.Separator = '\t';
  return TCsvReader(in, path, dialect).Read();
}

TChartDescription ReadChartFile(const std::string& Path, const std::string& Format,
                                const TCsvDialectChoice& Dialect) {
  const std::string format = InputFormatOf(Path, Format);
  if (Path == "-") return ReadChartFrom(std::cin, Path, format, Dialect);
  std::ifstream in(Path, std::ios::binary);
  if (!in) throw DataError("cannot open \"" + Path + "\": " + std::strerror(errno));
  // On some platforms opening a directory succeeds and only reading it fails, so a stream that
  // opened is not yet proof of a file.
  if (std::filesystem::is_directory(Path))
    throw DataError("cannot read \"" + Path + "\": it is a directory");
  return ReadChartFrom(in, Path, format, Dialect);
}

std::optional<TChartFormat> ChooseOutputFormat(const std::string& Path, const std::string& To,
                                               std::string& Problem) {
  // To settles the format alone, so the path's extension may then differ from it or be missing.
  if (!To.empty()) return OutputFormatNamed(To);
  if (Path == "-") {
    Problem = "writing standard output needs --to png, svg, pdf or emf";
    return std::nullopt;
  }
  std::optional<TChartFormat> format = OutputFormatOfPath(Path);
  if (!format)
    Problem = "cannot tell the format of \"" + Path +
              "\" from its extension: use .png, .svg, .pdf or .emf, or give --to";
  return format;
}

std::vector<std::uint8_t> RenderChartBytes(TChartDescription& Chart, TChartFormat Format) {
  TChartHost host(Chart);
  bool narrow = false;
  std::vector<std::uint8_t> bytes = EncodeChart(host, Chart, Format, &narrow);
  // Bars too many for the picture's width are drawn one pixel wide, overlapping: say so, as
  // the picture cannot.
  if (narrow) {
    // A batch's job names its output.
    const std::string where = Chart.Output.empty() ? std::string() : Chart.Output + ": ";
    std::fprintf(stderr,
                 "plumechart: warning: %sthe bars are narrower than a pixel at %dx%d and are "
                 "drawn one pixel wide, overlapping; use fewer values, a wider picture or line "
                 "series\n",
                 where.c_str(), int(Chart.Width), int(Chart.Height));
  }
  return bytes;
}

void RenderChart(TChartDescription& Chart, const std::string& Path, TChartFormat Format,
                 const TFileSaveOptions& Save) {
  // The bytes are complete before WriteOutput starts, so a chart that fails to draw does not touch
  // Path.
  WriteOutput(Path, RenderChartBytes(Chart, Format), Save);
}

std::string DefaultOutput(const std::string& Input, const std::string& To) {
  if (Input == "-") throw UsageError("render needs an output file for standard input: -o OUTPUT");
  std::filesystem::path output(Input);
  output.replace_extension("." + (To.empty() ? std::string("png") : To));
  std::error_code error;
  // "sales.csv" becomes "sales.png", but an input already named "sales.png" would become itself.
  // Comparing paths catches that; equivalent also catches a link to the same file. With an error
  // code it returns false instead of throwing when the output does not exist yet.
  if (output == std::filesystem::path(Input) || std::filesystem::equivalent(output, Input, error))
    throw UsageError("the output would replace the input \"" + Input + "\": give -o OUTPUT");
  return output.string();
}

// The output's name and format are settled before the input is read, so a mistake there costs no
// parsing. Settings are applied after reading because they override what the input says, and
// before drawing because the picture is made from the result.
int RunRender(const TRenderOptions& O) {
  CheckChartOptions(O);
  if (O.Input.empty()) throw UsageError("render needs an INPUT file (or --batch JOBS)");
  const std::string output = O.Output.empty() ? DefaultOutput(O.Input, O.To) : O.Output;
  std::string problem;
  const std::optional<TChartFormat> format = ChooseOutputFormat(output, O.To, problem);
  if (!format) throw UsageError(problem);
  TChartDescription chart = ReadChartFile(O.Input, O.Format, DialectChoice(O));
  ApplyChartOptions(O, chart);
  RenderChart(chart, output, *format, TFileSaveOptions{.AllowInPlace = O.InPlace});
  return ecSuccess;
}
