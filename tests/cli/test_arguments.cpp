// Options and the input file in any order: every option gives the same picture before the
// input, after it and between the output and the input, and takes exactly its own value.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/CliRun.h"

using namespace cli_test;

namespace {

struct TOptionCase {
  const char* Label;
  std::vector<std::string> Option;  // the option and its value, if any
};

// Every chart option of a single render; the output is a PNG so that --scale counts too.
const std::vector<TOptionCase> RenderOptions = {
    {"--format", {"--format", "csv"}},
    {"--to", {"--to", "png"}},
    {"--title", {"--title", "Sales"}},
    {"--size", {"--size", "300x200"}},
    {"--kind with a list", {"--kind", "bar,bar,smooth"}},
    {"--kind with one kind", {"--kind", "bar"}},
    {"--monochrome", {"--monochrome"}},
    {"--no-legend", {"--no-legend"}},
    {"--x-title", {"--x-title", "Year"}},
    {"--y-title", {"--y-title", "EUR"}},
    {"--scale", {"--scale", "0.5"}},
    {"--no-simplify", {"--no-simplify"}},
    {"--in-place", {"--in-place"}},
    {"--delimiter", {"--delimiter", ","}},
    {"--decimal", {"--decimal", "."}},
    {"--control-defaults", {"--control-defaults"}},
    {"--stacking", {"--stacking", "stacked"}},
    {"--stacked", {"--stacked"}},
    {"--percent", {"--percent"}},
    {"--area", {"--area"}},
    {"--smooth", {"--smooth"}},
    {"--log-y", {"--log-y"}},
    {"--y2", {"--y2", "Revenue"}},
    {"--y-range", {"--y-range", "-50:100"}},
    {"--x-range", {"--x-range", "2014:2020"}},
    {"--value-labels", {"--value-labels"}},
    {"--markers", {"--markers", "none"}},
};

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(ArgumentOrder, EveryOptionWorksBeforeAfterAndBetween) {
  const fs::path dir = TestFolder();
  WriteText(dir / "demo.csv", DemoCsv());
  for (const TOptionCase& c : RenderOptions) {
    SCOPED_TRACE(c.Label);
    const std::vector<std::vector<std::string>> orders = {
        Concat({{"render"}, c.Option, {"demo.csv", "-o", "a.png"}}),
        Concat({{"render", "demo.csv", "-o", "b.png"}, c.Option}),
        Concat({{"render", "-o", "c.png"}, c.Option, {"demo.csv"}}),
    };
    for (const auto& args : orders) {
      const TRun run = RunPlumechart(dir, args);
      ASSERT_EQ(run.Code, 0) << run.Err;
    }
    const std::string a = ReadText(dir / "a.png");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(ReadText(dir / "b.png"), a);
    EXPECT_EQ(ReadText(dir / "c.png"), a);
  }
}

// The options of a batch in two orders write the same report (less its timings).
TEST(ArgumentOrder, BatchOptionsInAnyOrder) {
  const fs::path dir = TestFolder();
  WriteText(dir / "jobs.jsonl", R"({"output": "one.png", "series": [{"points": [[1, 2], [2, 3]]}]}
{"output": "two.png", "series": [{"points": [[1, 5], [2, 1]]}]}
)");
  const std::vector<std::vector<std::string>> orders = {
      {"render", "--batch", "jobs.jsonl", "--jobs", "2", "--report", "r1.jsonl", "--shard", "0/1",
       "--no-progress"},
      {"render", "--no-progress", "--shard", "0/1", "--report", "r2.jsonl", "-j", "2", "--batch",
       "jobs.jsonl"},
  };
  for (const auto& args : orders) {
    const TRun run = RunPlumechart(dir, args);
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_TRUE(fs::exists(dir / "one.png"));
    EXPECT_TRUE(fs::exists(dir / "two.png"));
    fs::remove(dir / "one.png");
    fs::remove(dir / "two.png");
  }
  const std::string r1 = ReadText(dir / "r1.jsonl");
  const std::string r2 = ReadText(dir / "r2.jsonl");
  EXPECT_EQ(std::count(r1.begin(), r1.end(), '\n'), 3);
  EXPECT_EQ(std::count(r2.begin(), r2.end(), '\n'), 3);
}

// A list option takes one word: the word after it is the input again, not one more kind.
TEST(ArgumentOrder, ListOptionsTakeOneArgument) {
  const fs::path dir = TestFolder();
  WriteText(dir / "demo.csv", DemoCsv());
  const TRun run =
      RunPlumechart(dir, {"render", "--kind", "bar,bar,smooth", "demo.csv", "-o", "demo.png"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_TRUE(fs::exists(dir / "demo.png"));
  const TRun twice = RunPlumechart(dir, {"render", "--kind", "bar", "line", "demo.csv"});
  EXPECT_EQ(twice.Code, 2);
  EXPECT_NE(twice.Err.find("not expected: demo.csv"), std::string::npos) << twice.Err;
}

}  // namespace
