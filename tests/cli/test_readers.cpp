// The CSV and JSON readers in-process: what they make of valid files, where they place an
// error in a file read in many chunks, and the progress line of a batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliError.h"
#include "cli/CsvDialect.h"
#include "cli/CsvReader.h"
#include "cli/DateText.h"
#include "cli/JsonReader.h"
#include "cli/Progress.h"
#include "cli/Render.h"

namespace {

using TPoints = std::vector<std::pair<double, double>>;

// Feeds text straight to the CSV, date and JSON readers and compares the resulting chart
// description, or the exact error with its line and column. ReadCsv and CsvError are the short way
// through the CSV reader; the bounds test uses a stream that never ends to show that reading stops
// at a limit. The last tests write a progress line to a temporary file and read it back. Gap marks
// a missing Y, and since NaN is unequal to itself, points are compared through Shown.
constexpr double Gap = std::numeric_limits<double>::quiet_NaN();

// Points as text, so that gaps (NaN) compare equal.
std::string Shown(const TPoints& points) {
  // The stream prints six significant digits by default, so values that differ only beyond that
  // look equal here.
  std::ostringstream text;
  for (const auto& [x, y] : points) text << x << ":" << y << " ";
  return text.str();
}

// The separator is taken as given, without looking for one in the text, and "t.csv" is the name
// that error messages begin with.
TChartDescription ReadCsv(const std::string& text, char separator = ',') {
  std::istringstream in(text);
  return TCsvReader(in, "t.csv", separator).Read();
}

// Returns the message so that callers can compare it whole, position included. Text that reads
// without error gives "no error"; exceptions of other types pass through and fail the test.
std::string CsvError(const std::string& text) {
  try {
    ReadCsv(text);
  } catch (const ECliError& e) {
    EXPECT_EQ(e.Code(), ecDataError);
    return e.what();
  }
  return "no error";
}

TEST(CsvReader, ReadsTheCommonDialects) {
  struct TCase {
    const char* Label;
    std::string Text;
    char Separator;
    std::vector<std::string> Captions;
    std::vector<TPoints> Points;
  };
  // A doubled quote inside a quoted cell stands for one quote, and a quoted line break stays in
  // the caption. The short row "6" still adds a point to both series, each with a gap, so the
  // series keep equal lengths.
  const std::vector<TCase> cases = {
      {"plain", "x,a,b\n1,2,3\n4,5,6\n", ',', {"a", "b"}, {{{1, 2}, {4, 5}}, {{1, 3}, {4, 6}}}},
      {"CR LF and no final line break", "x,a\r\n1,2\r\n3,4", ',', {"a"}, {{{1, 2}, {3, 4}}}},
      {"byte order mark", "\xEF\xBB\xBFx,a\n1,2\n", ',', {"a"}, {{{1, 2}}}},
      {"quoted cells",
       "x,\"a,\"\"b\"\"\",\"two\nlines\"\n\"1\",\"2\",3\n",
       ',',
       {"a,\"b\"", "two\nlines"},
       {{{1, 2}}, {{1, 3}}}},
      {"blank lines", "\nx,a\n\n1,2\r\n\r\n3,4\n\n", ',', {"a"}, {{{1, 2}, {3, 4}}}},
      {"signs, blanks and exponents",
       "x,a\n +1 , -2.5e3 \n1E-2,.5\n",
       ',',
       {"a"},
       {{{1, -2500}, {0.01, 0.5}}}},
      {"missing values are gaps",
       "x,a,b\n1,,2\n2,3,NA\n3, ,4\n4,n/a,nan\n5,null,-\n6\n",
       ',',
       {"a", "b"},
       {{{1, Gap}, {2, 3}, {3, Gap}, {4, Gap}, {5, Gap}, {6, Gap}},
        {{1, 2}, {2, Gap}, {3, 4}, {4, Gap}, {5, Gap}, {6, Gap}}}},
      {"tabs", "x\ta b\tc\n1\t2\t3\n", '\t', {"a b", "c"}, {{{1, 2}}, {{1, 3}}}},
      {"empty caption", "x,\n1,2\n", ',', {""}, {{{1, 2}}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    std::istringstream in(c.Text);
    const TChartDescription chart = TCsvReader(in, "t", c.Separator).Read();
    // Must stop on a mismatch, since the loop indexes Captions and Points by the series number.
    ASSERT_EQ(chart.Series.size(), c.Captions.size());
    for (std::size_t i = 0; i < chart.Series.size(); ++i) {
      EXPECT_EQ(chart.Series[i].Caption, c.Captions[i]);
      EXPECT_EQ(chart.Series[i].Kind, skLine);
      EXPECT_EQ(Shown(chart.Series[i].Points), Shown(c.Points[i]));
    }
  }
}

// The separator and decimal mark found from the first lines.
TEST(CsvDialect, IsFoundFromTheFirstLines) {
  struct TCase {
    const char* Label;
    std::string Text;
    char Separator;
    char Decimal;
  };
  // Commas in captions such as "Revenue, net" must not outvote the semicolon, nor blanks in "Cash
  // flow" the comma. Where no cell shows a decimal comma the mark is a point, and a single column
  // falls back to the comma as separator.
  const std::vector<TCase> cases = {
      {"comma", "x,a\n1,2.5\n", ',', '.'},
      {"semicolon with decimal commas", "x;a\n1;2,5\n", ';', ','},
      {"semicolon with decimal points", "x;a\n1;2.5\n", ';', '.'},
      {"semicolon with whole numbers", "x;a\n1;2\n", ';', '.'},
      {"commas inside semicolon captions", "x;Revenue, net;Cost, all\n1;2;3\n", ';', '.'},
      {"spaces inside comma captions", "Year,Cash flow,Net sum\n1,2,3\n", ',', '.'},
      {"tab", "x\ta b\n1\t2,5\n", '\t', ','},
      {"runs of blanks", "  x   a  b\n 1  2,5 3\n", BlankRuns, ','},
      {"quoted separators", "\"x;y\",\"a;b\"\n1,2\n", ',', '.'},
      {"comments first", "# a;b;c\n# d;e\nx,a\n1,2\n", ',', '.'},
      {"one column", "x\n1\n", ',', '.'},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // The second argument says whether the text is complete; with false, as in the last check
    // below, its last line may be cut off. The empty third argument leaves everything to be found.
    const TCsvDialect d = SniffCsvDialect(c.Text, true, {});
    EXPECT_EQ(d.Separator, c.Separator);
    EXPECT_EQ(d.Decimal, c.Decimal);
  }
  // What is given is kept, and a line cut off at the end of what was read does not count.
  const TCsvDialect given = SniffCsvDialect("x;a\n1;2,5\n", true, {'\t', '.', std::nullopt});
  EXPECT_EQ(given.Separator, '\t');
  EXPECT_EQ(given.Decimal, '.');
  // The unfinished "3;4," could be the start of a number with a decimal comma. Leaving it out, the
  // finished row "1;2" gives no sign of one, so the mark stays a point.
  EXPECT_EQ(SniffCsvDialect("x;a\n1;2\n3;4,", false, {}).Decimal, '.');
}

TEST(DateReader, ReadsTheCommonForms) {
  constexpr double Day = 86400;
  // Times are seconds from 1 January 1970, and 18142 whole days lead to this date.
  const double sep3 = 18142 * Day;  // 2019-09-03
  struct TCase {
    const char* Text;
    double Seconds;
  };
  // Two-digit years fall in two centuries: 19 is 2019, but 69 is 1969, 104 days before 1970.
  // 13/09/2019 has one possible reading, and 03/03/2019 gives the same day in either order, so
  // neither is ambiguous.
  for (const TCase& c : std::vector<TCase>{{"2019-09-03", sep3},
                                           {"2019-09-03T01:30Z", sep3 + 5400},
                                           {"3-Sep-19", sep3},
                                           {"03-sep-2019", sep3},
                                           {"3 September 2019", sep3},
                                           {"03.09.2019", sep3},
                                           {"03.09.2019 01:30", sep3 + 5400},
                                           {"19-Sep-69", -104 * Day},
                                           {"13/09/2019", sep3 + 10 * Day},
                                           {" 03/03/2019 ", sep3 - 184 * Day}}) {
    SCOPED_TRACE(c.Text);
    // A new reader for each case, because a reader remembers the order of day and month that an
    // earlier date has fixed.
    TDateReader reader;
    double seconds = 0;
    ASSERT_EQ(reader.Read(c.Text, seconds), TDateStatus::Ok);
    EXPECT_EQ(seconds, c.Seconds);
  }
  // Right shapes with impossible days are refused too: 2019 has no 29 February. A month with a
  // year, or a year alone, is not a date.
  for (const char* text : {"2019-02-29", "31-Feb-19", "32.01.2019", "Sep 2019", "1990", "a"}) {
    double seconds = 0;
    EXPECT_EQ(TDateReader().Read(text, seconds), TDateStatus::NotADate) << text;
  }
  // The first date that reads one way only fixes the order of the others.
  TDateReader reader;
  double seconds = 0;
  // The order of these calls matters. The first date leaves the order open, 09/13 settles it as
  // month/day, the same first text then reads as 9 March, and 13/09 no longer fits.
  EXPECT_EQ(reader.Read("03/09/2019", seconds), TDateStatus::Ambiguous);
  EXPECT_EQ(reader.Read("09/13/2019", seconds), TDateStatus::Ok);
  EXPECT_EQ(reader.Read("03/09/2019", seconds), TDateStatus::Ok);
  EXPECT_EQ(seconds, sep3 - 178 * Day);  // 9 March
  EXPECT_EQ(reader.Read("13/09/2019", seconds), TDateStatus::Contradicts);
  // A given format settles the order from the start, so the text that was ambiguous above reads at
  // once.
  TDateReader given("%m/%d/%Y");
  EXPECT_EQ(given.Read("03/09/2019", seconds), TDateStatus::Ok);
  EXPECT_EQ(seconds, sep3 - 178 * Day);  // 9 March
}

// Errors far into the file, at every offset around the boundaries of the reader's chunks,
// keep their line and column.
TEST(CsvReader, PositionsSurviveChunkBoundaries) {
  std::string head = "x,a\n";
  while (head.size() < (std::size_t(1) << 20) - 40) head += "123456,7.25\n";
  // Header and rows all end in a line break, so this counts the complete lines; the bad row that
  // follows is on line lines + 1.
  const std::size_t lines = std::size_t(std::count(head.begin(), head.end(), '\n'));
  // The head ends 36 bytes before 1 MiB. With 0 to 47 blanks and "1," in front, the bad cell
  // starts from 34 bytes before that boundary to 13 bytes after it, one byte further each time.
  for (std::size_t pad = 0; pad < 48; ++pad) {
    SCOPED_TRACE(pad);
    const std::string prefix = std::string(pad, ' ') + "1,";
    // The raw cell "7""" holds 7 and one quote, so the message shows the decoded text while the
    // column points at the opening quote: column 3 when pad is 0.
    EXPECT_EQ(CsvError(head + prefix + "\"7\"\"\"\n"),
              "t.csv:" + std::to_string(lines + 1) + ":" + std::to_string(prefix.size() + 1) +
                  ": expected a number, found \"7\"\" in series \"a\"")
        << "quoted";
    EXPECT_EQ(CsvError(head + prefix + "x\n"),
              "t.csv:" + std::to_string(lines + 1) + ":" + std::to_string(prefix.size() + 1) +
                  ": expected a number, found \"x\" in series \"a\"");
  }
  // A quoted cell with line breaks across a boundary; the error is on its last line.
  std::string quoted = head + "1,\"";
  while (quoted.size() < (std::size_t(1) << 20) + 100) quoted += "caption line\n";
  // The cell closes after "end", so the stray q is the fifth character of its line. The break
  // after it is counted as well, which makes the count below equal to that line's number.
  quoted += "end\"q\n";
  const std::size_t line = std::size_t(std::count(quoted.begin(), quoted.end(), '\n'));
  EXPECT_EQ(CsvError(quoted), "t.csv:" + std::to_string(line) +
                                  ":5: expected a separator or the end of the line after a "
                                  "quoted cell");
}

TEST(CsvReader, ManyRowsAreReadInOnePass) {
  std::string text = "x,a,b\n";
  for (int i = 0; i < 200000; ++i)
    text += std::to_string(i) + "," + std::to_string(i % 97) + ".5," + (i % 2 ? "" : "1") + "\n";
  const TChartDescription chart = ReadCsv(text);
  ASSERT_EQ(chart.Series[0].Points.size(), 200000u);
  const TPoints& every = chart.Series[1].Points;
  // Even rows hold 1 and odd rows are empty. NaN never equals 1, so exactly half of the 200000
  // points are counted.
  EXPECT_EQ(std::count_if(every.begin(), every.end(), [](auto& p) { return p.second == 1; }),
            100000);  // the others are gaps
  EXPECT_EQ(chart.Series[0].Points.back(), std::make_pair(199999.0, 199999 % 97 + 0.5));
}

TEST(CsvReader, RowsHaveAnUpperSize) {
  // Cells of 60000 bytes stay under the 64 KiB limit for one cell, so the limit on the row is what
  // stops the reader. The error is placed at the start of the row.
  std::string text = "x,a\n1";
  while (text.size() < TCsvReader::MaxRowBytes + (1 << 20)) text += "," + std::string(60000, 'a');
  EXPECT_EQ(CsvError(text), "t.csv:2:1: row longer than 16 MiB");
}

// Input without end: after its head, the same byte again and again.
class TEndless : public std::streambuf {
 public:
  TEndless(std::string head, char fill) : Head_(std::move(head)), Block_(1 << 16, fill) {}
  std::size_t Served = 0;

 protected:
  // Hands out the head once and then the same 64 KiB block for ever, never reporting an end. The
  // get area points into the members themselves, and Served counts the bytes offered, whether or
  // not the reader consumes them.
  int_type underflow() override {
    std::string& next = First_ ? Head_ : Block_;
    First_ = false;
    Served += next.size();
    setg(next.data(), next.data(), next.data() + next.size());
    return traits_type::to_int_type(next[0]);
  }

 private:
  std::string Head_;
  std::string Block_;
  bool First_ = true;
};

// A number or a cell without end is refused once it is too long, not read to the end.
TEST(Bounds, EndlessInputFailsAtOnce) {
  struct TCase {
    const char* Format;
    std::string Head;
    char Fill;
    const char* Message;
  };
  // Positions name where the endless item starts, not where the limit was hit. For quoted cells
  // and JSON text that is the opening quote, as in column 11 after {"title": and a blank.
  const std::vector<TCase> cases = {
      {"csv", "x,a\n1,", '9', "t:2:3: cell longer than 64 KiB"},
      {"csv", "x,\"", 'c', "t:1:3: cell longer than 64 KiB"},
      {"json", R"({"series": [{"points": [[1, )", '1', "t:1:29: number longer than 4 KiB"},
      {"json", R"({"title": ")", 't', "t:1:11: text longer than 1 MiB"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Head);
    TEndless source(c.Head, c.Fill);
    std::istream in(&source);
    std::string message = "no error";
    try {
      ReadChartFrom(in, "t", c.Format, {});
    } catch (const ECliError& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.Message);
    // 4 MiB leaves room for buffering above the largest limit here, 1 MiB for JSON text.
    EXPECT_LT(source.Served, std::size_t(4) << 20) << "read on after the limit";
  }
}

TEST(JsonReader, ReadsSeriesAndPointNames) {
  const TChartDescription chart = ChartFromJson(nlohmann::json::parse(R"({
      "series": [{"points": [[1, 2], [3, 4, "b"], [5, 6]]}, {"kind": "smooth", "points": []}],
      "titleFont": {"style": ["underline", "strikeOut"], "height": -20}})"),
                                                false);
  ASSERT_EQ(chart.Series.size(), 2u);
  EXPECT_EQ(chart.Series[0].Kind, skLine);
  // A caption that is not given stays unset, unlike the empty caption that an empty CSV header
  // cell produces.
  EXPECT_FALSE(chart.Series[0].Caption);
  // One named point is enough to give the series a name for each point, empty where none was
  // written; a series without names keeps an empty list.
  EXPECT_EQ(chart.Series[0].Names, (std::vector<std::string>{"", "b", ""}));
  EXPECT_EQ(chart.Series[1].Kind, skSmooth);
  EXPECT_TRUE(chart.Series[1].Names.empty());
  EXPECT_EQ(chart.TitleFont.Style, (TFontStyles{fsUnderline, fsStrikeOut}));
  EXPECT_EQ(chart.TitleFont.Height, -20);
  EXPECT_FALSE(chart.Title);
  // Width and height were not given, so these are the defaults.
  EXPECT_EQ(chart.Width, 800);
  EXPECT_EQ(chart.Height, 600);
}

TEST(JsonReader, ReadsSeriesLooksStackingReferenceLinesAndNotes) {
  const TChartDescription chart = ChartFromJson(nlohmann::json::parse(R"({
      "stacking": "percent",
      "series": [{"points": [[1, null], [2, 4]], "color": "#102030", "lineWidth": 3,
                  "lineStyle": "dash-dot", "marker": "cross", "markerSize": 5,
                  "valueLabels": "inside", "donutHole": 0.5, "smooth": true},
                 {"points": [[1, 1]], "valueLabels": true}],
      "referenceLines": [{"y": 100, "caption": "Target", "color": "#FF0000"},
                         {"x": [2, 3]}],
      "notes": [{"x": 2, "y": 4, "text": "peak", "arrow": true}]})"),
                                                false);
  EXPECT_EQ(chart.Stacking, stPercent);
  const TSeriesDescription& first = chart.Series[0];
  EXPECT_TRUE(std::isnan(first.Points[0].second)) << "null is a missing Y";
  EXPECT_EQ(first.Style.Color, RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(first.Style.LineWidth, 3);
  EXPECT_EQ(first.Style.LineStyle, psDashDot);
  EXPECT_EQ(first.Style.Marker, msCross);
  EXPECT_EQ(first.Style.MarkerSize, 5);
  EXPECT_EQ(first.ValueLabels, vlInside);
  EXPECT_EQ(first.DonutHole, 0.5);
  EXPECT_EQ(first.Smooth, true);
  EXPECT_FALSE(chart.Series[1].Smooth);
  // The value true selects the labels above the points, while a text such as "inside" names the
  // place.
  EXPECT_EQ(chart.Series[1].ValueLabels, vlAbove);
  EXPECT_EQ(chart.Series[1].Style, TSeriesStyle{});
  ASSERT_EQ(chart.ReferenceLines.size(), 2u);
  EXPECT_EQ(chart.ReferenceLines[0].Orientation, roHorizontal);
  EXPECT_EQ(chart.ReferenceLines[0].Value, 100);
  // A single number leaves Until as NaN, which marks a plain line; a pair such as [2, 3] fills
  // Value and Until.
  EXPECT_TRUE(std::isnan(chart.ReferenceLines[0].Until));
  EXPECT_EQ(chart.ReferenceLines[0].Caption, "Target");
  EXPECT_EQ(chart.ReferenceLines[0].Color, clRed);
  EXPECT_EQ(chart.ReferenceLines[1].Orientation, roVertical);
  EXPECT_EQ(chart.ReferenceLines[1].Until, 3);
  ASSERT_EQ(chart.Notes.size(), 1u);
  EXPECT_EQ(chart.Notes[0], (TChartNote{2, 4, "peak", true}));
}

TEST(JsonReader, LinesOfABatchNameTheirLine) {
  auto error = [](const std::string& text) {
    try {
      ReadJsonChart(text, "jobs.jsonl", true, 7);
    } catch (const ECliError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(error(R"({"series": [{"points": [[1, 2]]}]})"),
            "jobs.jsonl:7: output: missing: every chart of a batch names its output file");
  // The text is 31 characters long and stops inside the array, so the error is at column 32, just
  // past its end. Cutting at 34 characters leaves the JSON library's own wording out of the
  // comparison.
  EXPECT_EQ(error(R"({"output": "a.png", "series": [)").substr(0, 34),
            "jobs.jsonl:7:32: invalid JSON: syn");
}

TEST(ProgressBar, ShowsDoneTotalFailuresRateAndTimeLeft) {
  std::FILE* out = std::tmpfile();
  ASSERT_TRUE(out);
  TProgressBar bar(200, true, out);
  bar.Show(50, 2);
  bar.Finish();
  // The disabled bar writes to the same file after the first has finished. The check that the text
  // ends with the clearing sequence therefore also shows that this one wrote nothing.
  TProgressBar off(200, false, out);
  off.Show(50, 2);
  // Going back to the start is also what allows a stream that was just written to be read.
  std::rewind(out);
  char buffer[256] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
  std::fclose(out);
  const std::string text(buffer, n);
  // 50 of 200 is a quarter, drawn as seven filled marks. Rate and time left depend on the clock,
  // so just their units are checked.
  EXPECT_NE(text.find("[#######.......................] 50/200  2 failed  "), std::string::npos)
      << text;
  EXPECT_NE(text.find(" charts/s  "), std::string::npos) << text;
  EXPECT_NE(text.find(" left"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\r\033[K")) << "the bar's line is cleared at the end";
}

// A batch from a pipe does not know its total: the line shows what is done and the rate.
TEST(ProgressBar, WithoutATotalShowsDoneFailuresAndRate) {
  std::FILE* out = std::tmpfile();
  ASSERT_TRUE(out);
  TProgressBar bar(std::nullopt, true, out);
  bar.Show(1234, 5);
  std::rewind(out);
  char buffer[256] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
  std::fclose(out);
  const std::string text(buffer, n);
  // The line begins by returning to the first column and clearing what was there. With no total
  // there is no bar and no time left, so the rate comes last.
  EXPECT_TRUE(text.starts_with("\r\033[K1234 done  5 failed  ")) << text;
  EXPECT_TRUE(text.ends_with(" charts/s")) << text;
}

}  // namespace
