// Data files as other programs write them: every dialect of tests/cli/data draws the same chart
// as the plain comma-separated file, and what the user fixes wins over what is found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CliRun.h"

using namespace cli_test;

namespace {

class Dialects : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestFolder();
    for (const auto& entry : fs::directory_iterator(PLUME_CLI_DATA_DIR))
      fs::copy_file(entry.path(), dir / entry.path().filename());
  }
  TRun Run(const std::vector<std::string>& args) { return RunPlumechart(dir, args); }
  fs::path dir;
};

TEST_F(Dialects, EveryDialectDrawsThePlainChart) {
  ASSERT_EQ(Run({"render", "comma.csv", "-o", "comma.png"}).Code, 0);
  const std::string plain = ReadText(dir / "comma.png");
  const TImage image = ReadImage(dir / "comma.png");
  EXPECT_GT(image.Count(clRed), 300);   // the first series' line
  EXPECT_GT(image.Count(clBlue), 300);  // the second's
  for (const char* file : {"semicolon-decimal-comma.csv", "tab.csv", "spaces.dat", "comments.csv",
                           "bom-crlf-semicolon.csv"}) {
    SCOPED_TRACE(file);
    const TRun run = Run({"render", file, "--format", "csv", "-o", "out.png"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_TRUE(ReadText(dir / "out.png") == plain) << "differs from the plain chart";
  }
}

TEST_F(Dialects, QuotedCellsKeepSeparatorsQuotesAndLineBreaks) {
  const TRun run = Run({"render", "quoted.csv", "-o", "quoted.svg"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::string svg = ReadText(dir / "quoted.svg");
  for (const char* text : {">Revenue, net<", ">Cost &quot;fixed&quot;<", ">and variable<", ">-3<"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
}

TEST_F(Dialects, GivenDelimiterAndDecimalWin) {
  struct TCase {
    std::vector<std::string> Args;
    int Code;
    const char* Fragment;
  };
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
    EXPECT_NE(run.Err.find(c.Fragment), std::string::npos) << run.Err;
  }
}

}  // namespace
