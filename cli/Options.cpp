/*
 * Declares the command line of plumechart, checks what the user gave and lays it over a chart
 * description. DeclareOptions binds the options to fields of TRenderOptions, which parsing fills.
 * CheckChartOptions needs no data: it runs the same parsers as ApplyChartOptions and drops their
 * results, so a bad value can be refused early. ApplyChartOptions writes the given values over the
 * description, makes the checks that need the series, and ends with ApplyToolDefaults, which fills
 * fields still unset. Bad values found by these functions are raised as UsageError.
 */
#include "cli/Options.h"

#include <algorithm>
#include <charconv>

#include <CLI/CLI.hpp>

#include "cli/CliError.h"
#include "cli/DateText.h"
#include "cli/InputLimits.h"
#include "cli/NumberText.h"

namespace {

constexpr const char* MainExamples = R"(Examples:
  plumechart render sales.csv -o sales.png
  plumechart render sales.csv --kind bar,bar,smooth --title "Sales 2026" -o sales.emf
  plumechart render chart.json -o chart.svg
  cat sales.tsv | plumechart render - --format tsv --to png -o - > sales.png
  plumechart render --batch jobs.jsonl --jobs 8
  parallel --pipe -N 1000 plumechart render --batch - --report - < jobs.jsonl > report.jsonl

Run "plumechart render --help" for every option. Exit codes: 0 success, 1 bad data or an
output that cannot be written, 2 a command line that cannot be understood.)";

constexpr const char* RenderExamples = R"(
INPUT is CSV (.csv) or TSV (.tsv) with a header row: the first column is X, every other column
a series named by its header. Cells are separated by commas, semicolons, tabs or blanks, numbers
have a decimal point or comma, as found from the first lines (or --delimiter, --decimal); lines
starting with # are comments. Empty cells, NA, N/A, NaN, null, - and the end of a short row are
missing values: gaps in their series. Or a JSON chart description (.json): see
chart.schema.json. "-" reads standard input (give --format).
OUTPUT is PNG, SVG, PDF or EMF by its extension (or --to); "-" writes standard output; without
-o the chart is written beside INPUT, named after it (sales.csv gives sales.png).

A batch file (--batch) holds one JSON chart description per line, each with its own "output"
path (relative paths are taken from the current directory); "-" reads the jobs from standard
input as they arrive. Bad jobs are reported with their line number; the others are still
rendered. --report writes one JSON record per job (line, output, status, error and its JSON
path, seconds, bytes) and a summary record; --shard K/N renders only the lines L (counted from
1) with L modulo N equal to K, so that N machines can share one jobs file.

Examples:
  plumechart render sales.csv
  plumechart render messwerte.csv --delimiter ";" --decimal , -o messwerte.svg
  plumechart render sales.csv --size 1200x800 --kind bar --no-legend -o sales.png
  plumechart render sales.csv --kind bar,bar,smooth --x-title Year --y-title EUR -o sales.emf
  plumechart render chart.json --monochrome -o chart.png
  plumechart render --batch jobs.jsonl --jobs 4
  plumechart render --batch jobs.jsonl --shard 2/8 --report report.jsonl
  producer | plumechart render --batch - --report - | consumer)";

// The whole text must be digits with at most a leading '-': from_chars skips no blanks and takes
// no '+', and the test of ptr refuses "800px". In that case value already holds 800, so it counts
// only when the result is true. A negative side passes here and is left to the range check of
// ParseSize.
bool ParseSide(std::string_view text, std::int32_t& value) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

// "800x600" into width and height.
void ParseSize(const std::string& text, std::int32_t& width, std::int32_t& height) {
  // The first x splits the text, so "800x600x2" leaves "600x2" for the height, which ParseSide
  // refuses.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos || !ParseSide(std::string_view(text).substr(0, x), width) ||
      !ParseSide(std::string_view(text).substr(x + 1), height))
    throw UsageError("--size: expected WIDTHxHEIGHT in pixels, as in 800x600, found " +
                     Quoted(text));
  // Comes after the form check, so that a well-formed but unusable size such as 0x600 gets a
  // message with the limits. Both sides are already written to the caller's variables when this
  // throws.
  if (width < MinChartSide || width > MaxChartSide || height < MinChartSide ||
      height > MaxChartSide)
    throw UsageError("--size: out of range: " + Shortened(text) + " (each side from " +
                     std::to_string(MinChartSide) + " to " + std::to_string(MaxChartSide) +
                     " pixels)");
}

// Matches the exact lower-case names, so "Bar" is refused. CheckChartOptions calls it only for the
// exception, ApplyChartOptions for the kind. A new kind also needs its name in the message below
// and in the help of --kind.
TSeriesKind ParseKind(const std::string& name) {
  if (name == "line") return skLine;
  if (name == "smooth") return skSmooth;
  if (name == "bar") return skBar;
  if (name == "area") return skArea;
  if (name == "scatter") return skScatter;
  if (name == "pie") return skPie;
  throw UsageError("--kind: unknown series kind " + Quoted(name) +
                   " (expected line, smooth, bar, area, scatter or pie)");
}

}  // namespace

// The chart settings, the same for render and view.
static void AddChartOptions(CLI::App* command, TRenderOptions& O);

static void AddRenderOptions(CLI::App* render, TRenderOptions& O) {
  render->add_option("INPUT", O.Input, "Data file (.csv, .tsv or .json); - for standard input");
  render->add_option("-o,--output", O.Output,
                     "Output file (.png, .svg, .pdf or .emf); - for standard output (default: "
                     "INPUT's name with .png, or the extension of --to)");
  render->add_option("--format", O.Format, "Input format (default: by extension)")
      ->check(CLI::IsMember({"csv", "tsv", "json"}));
  render->add_option("--to", O.To, "Output format (default: by extension)")
      ->check(CLI::IsMember({"png", "svg", "pdf", "emf"}));
  // excludes looks the names up among the options declared so far, so INPUT and --output must be
  // added before --batch. The pointer is kept because --report and --shard need it to demand a
  // batch.
  CLI::Option* batch =
      render
          ->add_option("--batch", O.Batch,
                       "Render every chart of a JSON Lines file; - reads standard input")
          ->excludes("INPUT")
          ->excludes("--output");
  render
      ->add_option("-j,--jobs", O.Jobs,
                   "Threads of a batch (default and most: the threads the machine runs at once)")
      ->check(CLI::Range(1, 1024));
  render->add_flag("--no-progress", O.NoProgress, "No progress bar during a batch");
  render->add_flag("--in-place", O.InPlace,
                   "Rewrite an output in place when its folder takes no new files (a crash "
                   "while writing can then leave it torn)");
  render
      ->add_option("--report", O.Report,
                   "Write a JSON record of every job of a batch to FILE; - for standard output")
      ->type_name("FILE")
      ->needs(batch);
  // Only the presence of --batch is enforced here. The K/N text is stored as given and first taken
  // apart by BatchShard.
  render
      ->add_option("--shard", O.Shard,
                   "Render only the lines L of a batch with L modulo N equal to K (K from 0)")
      ->type_name("K/N")
      ->needs(batch);
  AddChartOptions(render, O);
}

// Fills the same fields of O as AddRenderOptions does for the options they share. The two cannot
// mix, because DeclareOptions asks for exactly one subcommand.
static void AddViewOptions(CLI::App* view, TRenderOptions& O) {
  view->add_option("INPUT", O.Input, "Data file (.csv, .tsv or .json); - for standard input");
  view->add_option("-o,--output", O.Output,
                   "The file s saves (.png, .svg, .pdf or .emf; default INPUT-view.png)");
  view->add_option("--format", O.Format, "Input format (default: by extension)")
      ->check(CLI::IsMember({"csv", "tsv", "json"}));
  view->add_option("--crosshair", O.Crosshair,
                   "What the pointer shows over the plot: nearest (the default: a crosshair and "
                   "the nearest value), every (each series' value at the pointer's X) or none")
      ->check(CLI::IsMember({"none", "nearest", "every"}));
  AddChartOptions(view, O);
}

// Declares a command's options when the command line names the command, before its arguments
// are read: a render does not pay for the viewer's options (about 0.2 ms of a 20 ms render, most
// of it CLI11 building option objects), nor "plumechart --help" for either.
static void DeclareOnUse(CLI::App* command, TRenderOptions& O,
                         void (*declare)(CLI::App*, TRenderOptions&)) {
  // CLI11 calls this before it reads the command's first argument, so the options exist in time to
  // be matched. The declared flag keeps a second call from adding the same names again, which
  // CLI11 refuses with an exception. The lambda holds O by reference and the command by pointer,
  // so both must live until parsing is over.
  command->preparse_callback([command, &O, declare, declared = false](std::size_t) mutable {
    if (declared) return;
    declared = true;
    declare(command, O);
  });
}

// Call it before App parses, and keep O alive until then. The result is the render command, whose
// own options are not there yet: a lookup of "--batch" on it succeeds only once the command line
// has named render.
CLI::App* DeclareOptions(CLI::App& App, TRenderOptions& O) {
  App.description("plumechart draws business charts from data files.");
  App.footer(MainExamples);
  App.require_subcommand(1);
  App.set_version_flag("--version", std::string("plumechart ") + PLUME_VERSION,
                       "Print the PlumeChart version and exit");
  CLI::App* render = App.add_subcommand(
      "render", "Render a chart from CSV, TSV or JSON into PNG, SVG, PDF or EMF");
  render->footer(RenderExamples);
  DeclareOnUse(render, O, AddRenderOptions);
  CLI::App* view = App.add_subcommand(
      "view",
      "Show a chart from CSV, TSV or JSON in a window: the wheel zooms, a drag pans, "
      "shift+drag zooms to a box, Home or a double click shows all, s saves");
  DeclareOnUse(view, O, AddViewOptions);
  return render;
}

// Shared by render and view, so command here may be either despite the parameter's name. Values
// with a form of their own, such as --size, --scale, --delimiter and the ranges, are only stored;
// CheckChartOptions judges them after parsing.
static void AddChartOptions(CLI::App* render, TRenderOptions& O) {
  render->add_option("--title", O.Title, "Chart title");
  render->add_option("--size", O.Size, "Picture size WIDTHxHEIGHT in pixels (default 800x600)");
  // The comma splits one argument into several kinds, so "bar,bar,smooth" fills O.Kinds with
  // three. Without allow_extra_args(false) the vector would also swallow the words that follow,
  // and in "--kind bar sales.csv" the file name would be taken for a kind.
  render
      ->add_option("--kind", O.Kinds,
                   "Series kinds line, smooth, bar, area, scatter or pie: one for every series, "
                   "or one per series, separated by commas")
      ->type_name("KIND[,KIND...]")
      ->allow_extra_args(false)
      ->delimiter(',');
  render->add_flag("--monochrome", O.Monochrome, "Black lines and hatch patterns");
  render->add_flag("--no-legend", O.NoLegend, "No legend box");
  render->add_option("--x-title", O.XTitle, "Title of the X axis");
  render->add_option("--y-title", O.YTitle, "Title of the Y axis");
  render->add_option("--scale", O.Scale, "Pixel scale of PNG output (0.25 to 8, default 1)");
  render
      ->add_option("--stacking", O.Stacking,
                   "Bars and areas side by side (none), on one another (stacked) or as shares "
                   "of 100 (percent)")
      ->check(CLI::IsMember({"none", "stacked", "percent"}));
  render->add_flag("--value-labels", O.ValueLabels,
                   "Write every value at its bar or point (percentages on a pie)");
  render
      ->add_option("--markers", O.Markers,
                   "Markers of every series: none, square, circle, triangle, diamond or cross "
                   "(default: the kind's own; none draws dense lines fastest)")
      ->type_name("SHAPE")
      ->check(CLI::IsMember({"none", "square", "circle", "triangle", "diamond", "cross"}));
  render->add_flag("--no-simplify", O.NoSimplify,
                   "SVG and PDF: keep every point of dense lines (by default points that move a "
                   "line by at most a tenth of a pixel are left out)");
  render
      ->add_option("--delimiter", O.Delimiter,
                   "CSV and TSV: the cell separator, one character, tab or space (runs of "
                   "blanks) (default: found from the first lines)")
      ->type_name("CHAR");
  render
      ->add_option("--decimal", O.Decimal,
                   "CSV and TSV: the decimal mark, . or , (default: found from the first lines)")
      ->type_name("MARK");
  render->add_flag("--control-defaults", O.ControlDefaults,
                   "The chart control's own defaults (\"Chart Title\", \"X Axis\", \"Y Axis\", "
                   "the range of the values, its step search) instead of a chart tool's");
  render->add_flag("--stacked", O.Stacked, "Bars and areas on one another (--stacking stacked)");
  render->add_flag("--percent", O.Percent, "Bars and areas as shares of 100 (--stacking percent)");
  render->add_flag("--area", O.Area, "Every series an area (unless --kind says otherwise)");
  render->add_flag("--smooth", O.Smooth,
                   "Smooth curves through the values: lines become smooth curves, areas follow "
                   "them");
  render->add_flag("--log-y", O.LogY, "A logarithmic Y axis");
  // Takes one caption each time it is given, and the next word is left for INPUT. No delimiter is
  // set, so a caption with a comma in it stays whole.
  render
      ->add_option("--y2", O.Y2,
                   "Draw the series of this caption against a second Y axis on the right "
                   "(again for more)")
      ->type_name("NAME")
      ->allow_extra_args(false);
  render->add_option("--y-range", O.YRange, "The Y axis from MIN to MAX (either may be left out)")
      ->type_name("MIN:MAX");
  render
      ->add_option("--x-range", O.XRange,
                   "The X axis from MIN to MAX, numbers or ISO 8601 dates (either may be left "
                   "out)")
      ->type_name("MIN:MAX");
  render
      ->add_option("--date-format", O.DateFormat,
                   "CSV and TSV: the form of the dates in the first column, as %d/%m/%Y or "
                   "%m/%d/%Y (%Y %y %m %d %b %H %M %S); by default ISO 8601, 19-Sep-03, "
                   "03.09.2019 and 03/09/2019 when the order is plain")
      ->type_name("FORMAT");
}

// Fields whose option was not given keep the defaults of TCsvDialectChoice. CheckChartOptions
// calls this for its exceptions alone, so it must stay free of side effects.
TCsvDialectChoice DialectChoice(const TRenderOptions& O) {
  TCsvDialectChoice choice;
  if (O.Delimiter) {
    choice.Separator = SeparatorNamed(*O.Delimiter);
    if (!choice.Separator)
      throw UsageError("--delimiter: expected one character, tab or space, found " +
                       Quoted(*O.Delimiter));
  }
  if (O.Decimal) {
    if (*O.Decimal != "." && *O.Decimal != ",")
      throw UsageError("--decimal: expected . or , found " + Quoted(*O.Decimal));
    // The test above leaves just "." or ",", so the first character is the whole value.
    choice.Decimal = (*O.Decimal)[0];
  }
  if (O.DateFormat) {
    if (const auto problem = TDateReader::FormatProblem(*O.DateFormat))
      throw UsageError("--date-format: " + *problem + ", found " + Quoted(*O.DateFormat));
    choice.DateFormat = O.DateFormat;
  }
  return choice;
}

// Without --shard the result is a default TShard. With it, "2/8" gives Index 2 and Count 8, while
// "8/8" is refused because the index must stay below the count.
TShard BatchShard(const TRenderOptions& O) {
  TShard shard;
  if (!O.Shard) return shard;
  const std::string_view text = *O.Shard;
  const std::size_t slash = text.find('/');
  const auto number = [](std::string_view part, std::int64_t& value) {
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    return ec == std::errc() && ptr == part.data() + part.size() && !part.empty();
  };
  // The order matters: the slash is looked at before the text is cut there, and the numbers are
  // compared only after both were read. The first slash splits, so "1/2/3" fails on "2/3".
  if (slash == std::string_view::npos || !number(text.substr(0, slash), shard.Index) ||
      !number(text.substr(slash + 1), shard.Count) || shard.Count < 1 || shard.Index < 0 ||
      shard.Index >= shard.Count)
    throw UsageError("--shard: expected K/N, whole numbers with 0 <= K < N, as in 0/4, found " +
                     Quoted(*O.Shard));
  return shard;
}

static void ParseRange(const char* option, const std::string& text, bool dates,
                       std::optional<double>& low, std::optional<double>& high);

// The limit counts bytes, not characters, and a text of exactly that size passes. An option not
// given passes too. The message rounds down to whole units, so limits should be whole KiB or MiB:
// 65536 shows as "64 KiB".
static void CheckLength(const char* option, const std::optional<std::string>& text,
                        std::size_t limit) {
  if (text && text->size() > limit)
    throw UsageError(std::string(option) + ": longer than " +
                     (limit >= (std::size_t(1) << 20) ? std::to_string(limit >> 20) + " MiB"
                                                      : std::to_string(limit >> 10) + " KiB"));
}

// Covers what can be judged from the options alone; the number of kinds, the captions of --y2 and
// the limits of a logarithmic axis wait for ApplyChartOptions, which has the series and the
// description. The first mistake met ends the check, so the order here decides which message the
// user sees.
void CheckChartOptions(const TRenderOptions& O) {
  CheckLength("--title", O.Title, MaxTitleBytes);
  if (O.Stacked && O.Percent) throw UsageError("--stacked and --percent exclude each other");
  if ((O.Stacked || O.Percent) && O.Stacking)
    throw UsageError("--stacked and --percent stand for --stacking: give one of them");
  {
    // Receive the parsed ends and are dropped with the block: only the exceptions of ParseRange
    // matter here.
    std::optional<double> low, high;
    if (O.YRange) ParseRange("--y-range", *O.YRange, false, low, high);
    if (O.XRange) ParseRange("--x-range", *O.XRange, true, low, high);
  }
  CheckLength("--x-title", O.XTitle, MaxCaptionBytes);
  CheckLength("--y-title", O.YTitle, MaxCaptionBytes);
  if (O.Size) {
    std::int32_t width = 0, height = 0;
    ParseSize(*O.Size, width, height);
  }
  for (const std::string& kind : O.Kinds) ParseKind(kind);
  DialectChoice(O);
  // Written as a negated range so that NaN, which fails every comparison, is refused as well.
  if (O.Scale && !(*O.Scale >= MinOutputScale && *O.Scale <= MaxOutputScale))
    throw UsageError("--scale: out of range: " + std::to_string(*O.Scale) +
                     " (expected 0.25 to 8)");
}

// "MIN:MAX", "MIN:" or ":MAX"; X ends may be ISO 8601 dates (no colon then but in the time:
// the last colon that leaves a valid end on both sides splits them).
static void ParseRange(const char* option, const std::string& text, bool dates,
                       std::optional<double>& low, std::optional<double>& high) {
  // Reads one side of the colon. An empty side is valid and leaves value unset, meaning an open
  // end. A number is tried before a date, so "2019" on the X axis is the number 2019 and not a
  // year.
  const auto end = [&](std::string_view part, std::optional<double>& value) {
    if (part.empty()) return true;
    double number = 0;
    if (ParseNumber(part, number) == TNumberStatus::Ok) {
      value = number;
      return true;
    }
    if (!dates) return false;
    TDateReader reader;
    if (reader.Read(part, number) != TDateStatus::Ok) return false;
    value = number;
    return true;
  };
  // Tries the colons from the left and stops at the first with valid ends on both sides; a colon
  // inside a time is passed over when one side of it cannot be read. The test (a || b) asks
  // whether an end was given, not whether it is zero: "0:" is a range, but ":" alone is refused.
  for (std::size_t colon = text.find(':'); colon != std::string::npos;
       colon = text.find(':', colon + 1)) {
    std::optional<double> a, b;
    if (end(std::string_view(text).substr(0, colon), a) &&
        end(std::string_view(text).substr(colon + 1), b) && (a || b)) {
      // Equal ends are refused too: "5:5" raises here at once, without trying a later colon.
      if (a && b && !(*a < *b))
        throw UsageError(std::string(option) + ": MIN must be below MAX, found " + Quoted(text));
      // Both ends are replaced together, even by nothing: "10:" sets low to 10 and clears a high
      // that the caller had before. Until this point low and high are untouched, so an exception
      // leaves them as they were.
      low = a;
      high = b;
      return;
    }
  }
  throw UsageError(std::string(option) + ": expected MIN:MAX, MIN: or :MAX" +
                   (dates ? " (numbers or dates)" : " (numbers)") + ", found " + Quoted(text));
}

// Fills only what neither the description nor an option has set, so it has to run after both. It
// changes nothing when the description asks for the control's defaults. A second call finds the
// fields set and leaves them alone.
void ApplyToolDefaults(TChartDescription& Chart) {
  if (Chart.ControlDefaults.value_or(false)) return;
  // A title hides nothing by itself: the title is switched off only when there is neither a text
  // nor an explicit ShowTitle.
  if (!Chart.Title && !Chart.ShowTitle) Chart.ShowTitle = false;
  if (!Chart.AxisXTitle) Chart.AxisXTitle = Chart.XHeader;
  if (!Chart.AxisYTitle) Chart.AxisYTitle = std::string();
  if (!Chart.AxisY2Title) Chart.AxisY2Title = std::string();
  // One bar or area series is enough to start the Y axis at zero. This reads the final kinds, so
  // changes by --kind or --area must come first. An explicit AxisYIncludesZero, even false, is
  // kept.
  const bool fromZero = std::any_of(Chart.Series.begin(), Chart.Series.end(), [](const auto& s) {
    return s.Kind == skBar || s.Kind == skArea;
  });
  if (!Chart.AxisYIncludesZero && fromZero) Chart.AxisYIncludesZero = true;
  if (!Chart.AxisRoundSteps) Chart.AxisRoundSteps = true;
}

// Options win over the description, and an option not given leaves its field alone. The steps work
// on Chart directly, so an exception halfway leaves it partly changed and it should not be drawn.
// Several steps rely on earlier ones: kinds before smoothing, ranges before the logarithm check,
// and the defaults last.
void ApplyChartOptions(const TRenderOptions& O, TChartDescription& Chart) {
  if (O.Title) Chart.Title = *O.Title;
  if (O.Size) ParseSize(*O.Size, Chart.Width, Chart.Height);
  if (!O.Kinds.empty()) {
    // One kind serves every series; otherwise the counts must match, so 3 kinds for 2 series are
    // refused. That also keeps the index into O.Kinds in range below.
    if (O.Kinds.size() != 1 && O.Kinds.size() != Chart.Series.size())
      throw UsageError("--kind: " + std::to_string(O.Kinds.size()) + " kinds for " +
                       std::to_string(Chart.Series.size()) +
                       " series (give one kind for all, or one per series)");
    for (std::size_t i = 0; i < Chart.Series.size(); ++i)
      Chart.Series[i].Kind = ParseKind(O.Kinds.size() == 1 ? O.Kinds[0] : O.Kinds[i]);
  }
  if (O.Monochrome) Chart.Monochrome = true;
  if (O.NoLegend) Chart.ShowLegend = false;
  if (O.XTitle) Chart.AxisXTitle = *O.XTitle;
  if (O.YTitle) Chart.AxisYTitle = *O.YTitle;
  if (O.Scale) Chart.Scale = *O.Scale;
  if (O.Stacking)
    Chart.Stacking = *O.Stacking == "stacked"   ? stStacked
                     : *O.Stacking == "percent" ? stPercent
                                                : stNone;
  if (O.ValueLabels) {
    for (TSeriesDescription& s : Chart.Series) s.ValueLabels = vlAbove;
  }
  if (O.Markers) {
    for (const auto& [name, shape] : MarkerNames)
      if (*O.Markers == name)
        for (TSeriesDescription& s : Chart.Series) s.Style.Marker = shape;
  }
  if (O.NoSimplify) Chart.Simplify = false;
  // Gives way to --kind, even when that names other kinds. It stands before --smooth so that both
  // together give smooth areas: the series becomes skArea here and has Smooth set below.
  if (O.Area && O.Kinds.empty())
    for (TSeriesDescription& series : Chart.Series) series.Kind = skArea;
  // Lines change their kind, while areas stay areas and only get the flag. Bars, scatters and pies
  // are left as they are.
  if (O.Smooth) {
    for (TSeriesDescription& series : Chart.Series) {
      if (series.Kind == skLine) series.Kind = skSmooth;
      if (series.Kind == skArea) series.Smooth = true;
    }
  }
  // These would override --stacking, and --percent would override --stacked; CheckChartOptions
  // refuses such combinations beforehand.
  if (O.Stacked) Chart.Stacking = stStacked;
  if (O.Percent) Chart.Stacking = stPercent;
  if (O.LogY) Chart.AxisYLog = true;
  if (O.YRange) ParseRange("--y-range", *O.YRange, false, Chart.AxisYMin, Chart.AxisYMax);
  if (O.XRange) ParseRange("--x-range", *O.XRange, true, Chart.AxisXMin, Chart.AxisXMax);
  // Comes after the ranges are applied, so it sees the final limits whether they came from the
  // description or from an option. Zero is refused as well as negative limits: "--log-y --y-range
  // 0:100" raises, while an end left open passes.
  if (Chart.AxisYLog.value_or(false) &&
      ((Chart.AxisYMin && !(*Chart.AxisYMin > 0)) || (Chart.AxisYMax && !(*Chart.AxisYMax > 0))))
    throw UsageError("--log-y: a logarithmic axis runs above 0 (see --y-range)");
  // Captions must match exactly, and a series without one cannot match. When several series share
  // the caption, all of them move to the right axis, which is why the search does not stop at the
  // first.
  for (const std::string& name : O.Y2) {
    bool found = false;
    for (TSeriesDescription& series : Chart.Series) {
      if (series.Caption && *series.Caption == name) {
        series.Axis = plume::saRight;
        found = true;
      }
    }
    if (!found) throw UsageError("--y2: no series has the caption " + Quoted(name));
  }
  // Must be set before the next call, which reads it to decide whether to leave the unset fields
  // alone.
  if (O.ControlDefaults) Chart.ControlDefaults = true;
  ApplyToolDefaults(Chart);
}
