#pragma once
// The command line: `plumechart render [options] INPUT -o OUTPUT` and
// `plumechart render --batch JOBS.jsonl [--jobs N] [--report FILE] [--shard K/N]`, their help texts
// and their checks.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/ChartDescription.h"
#include "cli/CsvDialect.h"

namespace CLI {
class App;
}

struct TRenderOptions {
  std::string Input;      // "-": standard input
  std::string Format;     // csv, tsv or json; empty: by the input's extension
  std::string Output;     // "-": standard output
  std::string To;         // png, svg, pdf or emf; empty: by the output's extension
  std::string Batch;      // the jobs file of a batch; "-": standard input
  std::int32_t Jobs = 0;  // threads of a batch; 0: one per core
  bool NoProgress = false;
  bool InPlace = false;  // rewrite an output in place when it cannot be replaced whole
  // A batch's report and its share of the jobs.
  std::string Report;                // JSON Lines, one record per job; "-": standard output
  std::optional<std::string> Shard;  // "K/N"; nothing: every job
  // Chart settings that override the input's.
  std::optional<std::string> Title;
  std::optional<std::string> Size;  // WIDTHxHEIGHT
  std::vector<std::string> Kinds;
  bool Monochrome = false;
  bool NoLegend = false;
  std::optional<std::string> XTitle;
  std::optional<std::string> YTitle;
  std::optional<double> Scale;
  std::optional<std::string> Stacking;  // none, stacked or percent
  bool ValueLabels = false;
  std::optional<std::string> Markers;  // a marker shape for every series, or none
  bool NoSimplify = false;
  // The dialect of CSV and TSV input; nothing: found from the file.
  std::optional<std::string> Delimiter;
  std::optional<std::string> Decimal;
  std::optional<std::string> DateFormat;  // of the first column
  // The control's own defaults instead of a chart tool's.
  bool ControlDefaults = false;
  // Axes and series.
  bool Stacked = false;
  bool Percent = false;
  bool Area = false;
  bool Smooth = false;  // lines as smooth curves, areas under smooth curves
  bool LogY = false;
  std::vector<std::string> Y2;        // captions of the series on the second Y axis
  std::optional<std::string> YRange;  // MIN:MAX
  std::optional<std::string> XRange;
  // The viewer: what the pointer shows over the plot (none, nearest or every).
  std::string Crosshair = "nearest";
};

// Declares the program's commands on App; both store into Options. A command's own options are
// declared while App parses, when the command line names that command. Returns the render
// subcommand.
CLI::App* DeclareOptions(CLI::App& App, TRenderOptions& Options);

// A batch's share of the jobs: the lines L (counted from 1) with L % Count == Index.
struct TShard {
  std::int64_t Index = 0;
  std::int64_t Count = 1;
  bool Takes(std::int64_t Line) const { return Line % Count == Index; }
};

// The share given by --shard K/N (every line without it). Raises a usage error naming the
// option when K/N is no pair of whole numbers with 0 <= K < N.
TShard BatchShard(const TRenderOptions& Options);

// Checks the chart settings of the command line (raises a usage error naming the option).
void CheckChartOptions(const TRenderOptions& Options);

// The dialect fixed by --delimiter and --decimal (raises a usage error naming the option).
TCsvDialectChoice DialectChoice(const TRenderOptions& Options);

// Applies the chart settings of the command line to a chart read from a file, then the
// defaults of a chart tool (ApplyToolDefaults) unless --control-defaults or the description's
// controlDefaults asks for the control's own. Raises a usage error when --kind does not fit the
// chart's series or --y2 names none of them.
void ApplyChartOptions(const TRenderOptions& Options, TChartDescription& Chart);

// What users of chart tools expect where the chart leaves a setting open: no title unless one
// is given, the first column's header as the X axis title, no Y axis titles, bars and areas
// from zero, round steps. A setting that is given is kept.
void ApplyToolDefaults(TChartDescription& Chart);
