#pragma once
// Rendering one chart: the input file read by its format, the chart drawn and written.

#include <string>

#include "cli/ChartDescription.h"
#include "cli/Options.h"
#include "cli/Output.h"

// The chart of a data file. Format is csv, tsv or json, or empty to take it from the file's
// extension (a usage error when that does not tell). Path "-" reads standard input. Dialect
// fixes what is not to be found from a CSV or TSV file (a TSV file is separated by tabs unless
// it says otherwise).
TChartDescription ReadChartFile(const std::string& Path, const std::string& Format,
                                const TCsvDialectChoice& Dialect = {});

// The chart of a data file of Format (csv, tsv or json) read from In; Path names it in messages
// ("-": standard input).
TChartDescription ReadChartFrom(std::istream& In, const std::string& Path,
                                const std::string& Format, TCsvDialectChoice Dialect);

// The chart drawn as a file of Format. Raises a data error on failure.
std::vector<std::uint8_t> RenderChartBytes(TChartDescription& Chart, TChartFormat Format);

// Draws the chart and writes it to Path in Format. Raises a data error on failure, in which
// case nothing has been written.
void RenderChart(TChartDescription& Chart, const std::string& Path, TChartFormat Format,
                 const TFileSaveOptions& Save = {});

// The output format of Path: To when given, else by extension; a problem is returned in
// Problem and the result is then empty.
std::optional<TChartFormat> ChooseOutputFormat(const std::string& Path, const std::string& To,
                                               std::string& Problem);

// The output of `render INPUT` without -o: INPUT's path with the extension of To (png when
// empty) in place of its own. Raises a usage error for standard input and when that would be
// the input itself.
std::string DefaultOutput(const std::string& Input, const std::string& To);

// `plumechart render INPUT -o OUTPUT` (a batch goes to RunBatch): the exit code.
int RunRender(const TRenderOptions& Options);
