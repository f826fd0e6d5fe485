// Data files as other programs write them: every dialect of tests/cli/data draws the same chart
// as the plain comma-separated file, and what the user fixes wins over what is found.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/CliRun.h"

using namespace cli_test;

namespace {

// Runs the command-line program on small data files and checks its exit code, its error text and
// the chart it writes. SetUp copies the data files into the test's own folder and Run starts the
// program there, so the relative names in the arguments, outputs and error positions belong to
// that folder. Pictures are compared byte for byte where two inputs must draw the same chart; SVG
// output is searched as text where single labels, lines or markers matter. Tables of cases share
// one output name, so the exit code is checked before an output is read.
class Dialects : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestFolder();
    // copy_file without options throws when the target exists, so the folder must not already hold
    // these names.
    for (const auto& entry : fs::directory_iterator(PLUME_CLI_DATA_DIR))
      fs::copy_file(entry.path(), dir / entry.path().filename());
  }
  TRun Run(const std::vector<std::string>& args) { return RunPlumechart(dir, args); }
  fs::path dir;
};

TEST_F(Dialects, EveryDialectDrawsThePlainChart) {
  ASSERT_EQ(Run({"render", "comma.csv", "-o", "comma.png"}).Code, 0);
  const std::string plain = ReadText(dir / "comma.png");
  // Both series must be visible in the plain chart first; otherwise two empty pictures would
  // compare equal and the loop below would prove nothing.
  const TImage image = ReadImage(dir / "comma.png");
  EXPECT_GT(image.Count(clRed), 300);   // the first series' line
  EXPECT_GT(image.Count(clBlue), 300);  // the second's
  for (const char* file : {"semicolon-decimal-comma.csv", "tab.csv", "spaces.dat", "comments.csv",
                           "bom-crlf-semicolon.csv"}) {
    SCOPED_TRACE(file);
    const TRun run = Run({"render", file, "--format", "csv", "-o", "out.png"});
    // Stops here on failure, because out.png could still be the picture of the previous dialect
    // and would pass the comparison.
    ASSERT_EQ(run.Code, 0) << run.Err;
    // Comparing inside EXPECT_TRUE keeps the binary PNG bytes out of the failure message.
    EXPECT_TRUE(ReadText(dir / "out.png") == plain) << "differs from the plain chart";
  }
}

TEST_F(Dialects, QuotedCellsKeepSeparatorsQuotesAndLineBreaks) {
  const TRun run = Run({"render", "quoted.csv", "-o", "quoted.svg"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::string svg = ReadText(dir / "quoted.svg");
  // The surrounding > and < make each text fill a whole piece of SVG text. The comma stays inside
  // its caption, the quotes come out escaped, and the line break splits one caption into two
  // pieces.
  for (const char* text :
       {">Revenue, net<", ">Cost &quot;fixed&quot;<", ">and variable<", ">Year<"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
}

TEST_F(Dialects, GivenDelimiterAndDecimalWin) {
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    const char* Fragment;
  };
  // Code 1 stands for data that does not fit, 2 for an option value that is refused. With only the
  // decimal mark given, the separator is still found: the message quotes the whole cell "1,5".
  const std::vector<TCase> cases = {
      {{"semicolon-decimal-comma.csv", "--delimiter", ";", "--decimal", ","}, 0, ""},
      {{"semicolon-decimal-comma.csv", "--decimal", "."},
       1,
       "semicolon-decimal-comma.csv:2:3: expected a number, found \"1,5\" in series \"Revenue\""},
      {{"comma.csv", "--delimiter", ";"}, 1, "comma.csv:1:1: the header needs a column for X"},
      {{"tab.csv", "--delimiter", "tab"}, 0, ""},
      {{"spaces.dat", "--format", "csv", "--delimiter", "space"}, 0, ""},
      {{"comma.csv", "--delimiter", "ab"}, 2, "--delimiter: expected one character"},
      {{"comma.csv", "--decimal", ";"}, 2, "--decimal: expected . or ,"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
    std::vector<std::string> args = {"render"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.insert(args.end(), {"-o", "out.png"});
    const TRun run = Run(args);
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    // An empty Fragment is found at position 0 of any text, so the successful cases check the exit
    // code alone.
    EXPECT_NE(run.Err.find(c.Fragment), std::string::npos) << run.Err;
  }
}

}  // namespace

namespace {

// Empty cells, NA, N/A, NaN, null, - and the cells a short row leaves out are gaps: the line
// breaks there and no marker is drawn, as for null values of a JSON description.
TEST_F(Dialects, MissingValuesAreGaps) {
  const TRun run = Run({"render", "missing.csv", "-o", "missing.svg"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::string svg = ReadText(dir / "missing.svg");
  // Sales is 1, 2, -, 4, -, -, 5, 3: two pieces of line, and 4 alone.
  const std::size_t path = svg.find("\" stroke=\"#F00\"/>");
  ASSERT_NE(path, std::string::npos);
  // Searching backwards from the red stroke finds the data of that same path. Each M in it starts
  // a new piece: 1-2 and 5-3, while the lone 4 adds none.
  const std::string d = svg.substr(svg.rfind("d=\"", path), path - svg.rfind("d=\"", path));
  EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), 2) << d;
  std::size_t markers = 0;
  // Each rect tag is cut just before its closing bracket, so the red stroke must be its last
  // attribute to count as a marker.
  for (std::size_t at = svg.find("<rect"); at != std::string::npos; at = svg.find("<rect", at + 1))
    markers += svg.substr(at, svg.find('>', at) - at).ends_with("stroke=\"#F00\"/");
  EXPECT_EQ(markers, 5u + 1u);  // the values and the legend's marker

  // The same values with the gaps written as null; both files must then give identical pictures.
  WriteText(dir / "missing.json", R"({"axisXTitle": "Year", "series": [
    {"caption": "Sales", "points": [[1, 1], [2, 2], [3, null], [4, 4], [5, null], [6, null],
                                    [7, 5], [8, 3]]},
    {"caption": "Cost", "points": [[1, 5], [2, null], [3, 4], [4, null], [5, 3], [6, null],
                                   [7, null], [8, 2]]}]})");
  ASSERT_EQ(Run({"render", "missing.csv", "-o", "csv.png"}).Code, 0);
  ASSERT_EQ(Run({"render", "missing.json", "-o", "json.png"}).Code, 0);
  EXPECT_TRUE(ReadText(dir / "csv.png") == ReadText(dir / "json.png"));
}

}  // namespace

namespace {

// A first column of dates gives a time axis, one of text a category axis: their labels are
// dates and the categories, in file order.
TEST_F(Dialects, DatesAndCategoriesInTheFirstColumn) {
  struct TCase {
    std::vector<std::string> Args;
    std::vector<const char*> Labels;  // in drawing order
  };
  // slash-dates.csv appears twice: 03/09/2019 is 3 September with the day first and 9 March with
  // the month first, so the axis labels move.
  const std::vector<TCase> cases = {
      {{"msft-dates.csv"}, {">15 Sep<", ">16 Sep<", ">19 Sep<"}},
      {{"iso-dates.csv"}, {">1 Jan<", ">5 Feb<", ">26 Mar<"}},
      {{"slash-dates.csv", "--date-format", "%d/%m/%Y"}, {">3 Sep<", ">5 Sep<"}},
      {{"slash-dates.csv", "--date-format", "%m/%d/%Y"}, {">11 Mar<", ">6 May<"}},
      {{"categories.csv"}, {">buzz<", ">rex<", ">bo<", ">hamm<", ">slink<", ">potato<"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args[0] + (c.Args.size() > 2 ? " " + c.Args[2] : ""));
    std::vector<std::string> args = {"render"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.insert(args.end(), {"-o", "out.svg"});
    const TRun run = Run(args);
    ASSERT_EQ(run.Code, 0) << run.Err;
    const std::string svg = ReadText(dir / "out.svg");
    std::size_t at = 0;
    for (const char* label : c.Labels) {
      // Each search starts at the previous hit, which checks the order too. A missing label leaves
      // npos, and the labels after it then fail as well.
      at = svg.find(label, at);
      EXPECT_NE(at, std::string::npos) << label;
    }
  }
}

TEST_F(Dialects, DatesThatCannotBeRead) {
  WriteText(dir / "mixed.csv", "Date,a\n2019-09-03,1\nsoon,2\n");
  WriteText(dir / "orders.csv", "Date,a\n13/09/2019,1\n09/14/2019,2\n");
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    const char* Fragment;
  };
  // Without a format an ambiguous date is refused rather than guessed. The last two cases fail on
  // the format itself, hence code 2 instead of 1.
  const std::vector<TCase> cases = {
      {{"slash-dates.csv"},
       1,
       "slash-dates.csv:2:1: the date \"03/09/2019\" reads as day/month and as month/day: give "
       "--date-format"},
      {{"mixed.csv"}, 1, "mixed.csv:3:1: expected a date or time, found \"soon\" for X"},
      {{"orders.csv"}, 1, "orders.csv:3:1: the date \"09/14/2019\" is not in the order"},
      {{"iso-dates.csv", "--date-format", "%d/%m/%Y"},
       1,
       "expected a date or time, found \"1990-01-01\" for X (in the form %d/%m/%Y)"},
      {{"iso-dates.csv", "--date-format", "%d/%q"}, 2, "--date-format: unknown field %q"},
      {{"iso-dates.csv", "--date-format", "%d/%m"}, 2, "needs a day, a month and a year"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fragment);
    std::vector<std::string> args = {"render"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.insert(args.end(), {"-o", "out.png"});
    const TRun run = Run(args);
    EXPECT_EQ(run.Code, c.Code) << run.Err;
    EXPECT_NE(run.Err.find(c.Fragment), std::string::npos) << run.Err;
  }
}

}  // namespace
