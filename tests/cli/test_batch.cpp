// Batches: a few hundred jobs on several threads with bad ones among them; every good chart is
// written, every bad one reported with its line, and the pictures do not depend on the threads.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/cli/CliRun.h"

using namespace cli_test;

namespace {

// Runs the batch mode on generated jobs files and checks the pictures, the exit code and the text
// on standard error. GoodJob makes one line of JSON from a number, and the same number gives the
// same line, which lets a picture from a large batch be compared with one drawn alone. MakeBatch
// mixes such lines with blank and faulty ones and records what to expect of each. The tests must
// create the folder "out" before a run, since a job whose folder is missing counts as failed.
std::string GoodJob(int i, const std::string& extension) {
  // Chosen by i % 3, so a batch mixes all three kinds; job 7 is "smooth".
  const char* kinds[] = {"line", "smooth", "bar"};
  std::string points;
  // Eight points with X from 0 to 7 and Y from -10 to 39, so values below zero can occur. For job
  // 7 at p = 1 the value is (37 + 77) % 50 - 10 = 4.
  for (int p = 0; p < 8; ++p)
    points += std::string(p ? "," : "") + "[" + std::to_string(p) + "," +
              std::to_string((p * 37 + i * 11) % 50 - 10) + "]";
  return R"({"title":"Job )" + std::to_string(i) + R"(","width":240,"height":180,"output":"out/)" +
         std::to_string(i) + "." + extension + R"(","series":[{"kind":")" + kinds[i % 3] +
         R"(","caption":"S","points":[)" + points + "]}]}";
}

// The text of a jobs file together with the results expected from it; both are filled in the same
// loop, so they cannot drift apart.
struct TBatch {
  std::string Text;
  std::vector<std::string> GoodOutputs;
  std::map<int, std::string> Failures;  // line -> the message after "jobs.jsonl:LINE"
};

// 300 lines: good PNG and EMF jobs, blank lines, and a bad job every 25 lines.
TBatch MakeBatch() {
  TBatch b;
  const std::vector<std::pair<std::string, std::string>> bad = {
      {R"({"output":"out/bad.png","series":[{"kind":"donut","points":[[1,2]]}]})",
       ": series[0].kind: unknown series kind \"donut\""},
      {R"({"output":"out/bad.png","series":[{"points":[[1,2],[2,"x"]]}]})",
       ": series[0].points[1][1]: expected a number, found a string"},
      {R"({"series":[{"points":[[1,2]]}]})", ": output: missing"},
      {R"({"output":"out/bad.gif","series":[{"points":[[1,2]]}]})",
       ": cannot tell the format of \"out/bad.gif\""},
      {R"({"output":"out/1.png","series":[{"points":[[1,2]]}]})",
       ": output \"out/1.png\" is already the output of line 1"},
      {R"({"output":"no/such/folder/x.png","series":[{"points":[[1,2]]}]})",
       ": Cannot create file \"no/such/folder/x.png\""},
      {R"({"output":"out/big.png","width":100000,"series":[{"points":[[1,2]]}]})",
       ": width: out of range"},
      {R"({"output": "out/broken.png", "series": [)", ":41: invalid JSON"},
  };
  int job = 0;
  for (int line = 1; line <= 300; ++line) {
    if (line % 25 == 0) {
      const auto& [text, fragment] = bad[std::size_t(line / 25) % bad.size()];
      b.Text += text + "\n";
      b.Failures[line] = fragment;
    } else if (line % 40 == 0) {
      b.Text += "\n";  // blank lines are skipped, and still counted
    } else {
      ++job;
      const std::string extension = job % 5 == 0 ? "emf" : "png";
      b.Text += GoodJob(job, extension) + "\n";
      b.GoodOutputs.push_back("out/" + std::to_string(job) + "." + extension);
    }
  }
  return b;
}

TEST(Batch, GoodJobsAreWrittenAndBadOnesReportedWithTheirLines) {
  const fs::path dir = TestFolder();
  fs::create_directories(dir / "out");
  const TBatch batch = MakeBatch();
  WriteText(dir / "jobs.jsonl", batch.Text);
  const TRun run = RunPlumechart(dir, {"render", "--batch", "jobs.jsonl", "--jobs", "4"});
  EXPECT_EQ(run.Code, 1) << run.Err;
  for (const std::string& output : batch.GoodOutputs) {
    SCOPED_TRACE(output);
    const std::string bytes = ReadText(dir / output);
    // An ASSERT, because substr throws when its start lies beyond the end of a short file.
    ASSERT_GT(bytes.size(), 100u);
    // A PNG file has the letters "PNG" after its first byte; an EMF header has its signature "
    // EMF" at byte 40.
    if (output.ends_with(".png"))
      EXPECT_EQ(bytes.substr(1, 3), "PNG");
    else
      EXPECT_EQ(bytes.substr(40, 4), " EMF");
  }
  for (const auto& [line, fragment] : batch.Failures) {
    SCOPED_TRACE(line);
    EXPECT_NE(run.Err.find("plumechart: jobs.jsonl:" + std::to_string(line) + fragment),
              std::string::npos)
        << run.Err;
  }
  EXPECT_FALSE(fs::exists(dir / "out/bad.png"));
  EXPECT_FALSE(fs::exists(dir / "out/broken.png"));
  EXPECT_NE(run.Err.find("plumechart: " + std::to_string(batch.GoodOutputs.size()) + " rendered, " +
                         std::to_string(batch.Failures.size()) + " failed, "),
            std::string::npos)
      << run.Err;
  // The failures are listed in line order.
  std::size_t previous = 0;
  for (const auto& [line, fragment] : batch.Failures) {
    // Each position must lie beyond the one before, although four threads may finish the jobs in
    // another order.
    const std::size_t at = run.Err.find("jobs.jsonl:" + std::to_string(line) + fragment);
    EXPECT_GT(at, previous);
    previous = at;
  }

  // A picture of the batch is the same picture as one drawn alone.
  WriteText(dir / "one.jsonl", GoodJob(7, "png") + "\n");
  // Moved away first, because the next run writes out/7.png again and the comparison would
  // otherwise read one file twice.
  fs::rename(dir / "out/7.png", dir / "batch7.png");
  const TRun single = RunPlumechart(dir, {"render", "--batch", "one.jsonl", "--jobs", "1"});
  EXPECT_EQ(single.Code, 0) << single.Err;
  EXPECT_EQ(ReadText(dir / "out/7.png"), ReadText(dir / "batch7.png"));
}

TEST(Batch, AllGoodJobsSucceedAndTheCommandLineSettingsApplyToEach) {
  const fs::path dir = TestFolder();
  fs::create_directories(dir / "out");
  std::string text;
  for (int i = 1; i <= 20; ++i) text += GoodJob(i, "png") + "\n";
  WriteText(dir / "jobs.jsonl", text);
  const TRun run =
      RunPlumechart(dir, {"render", "--batch", "jobs.jsonl", "--size", "120x90", "--no-progress"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Err.find("plumechart: 20 rendered, 0 failed, "), std::string::npos) << run.Err;
  for (int i = 1; i <= 20; ++i) {
    // The jobs themselves ask for 240x180, so 120x90 shows that --size overrides the description.
    const TImage image = ReadImage(dir / ("out/" + std::to_string(i) + ".png"));
    EXPECT_EQ(image.Width, 120);
    EXPECT_EQ(image.Height, 90);
  }
}

TEST(Batch, ATerminalShowsTheProgressLine) {
  const fs::path dir = TestFolder();
  fs::create_directories(dir / "out");
  std::string text;
  for (int i = 1; i <= 30; ++i) text += GoodJob(i, "png") + "\n";
  WriteText(dir / "jobs.jsonl", text);
  // script(1) gives the program a terminal for its standard streams.
  const std::string command =
      "cd " + ShellQuoted(dir.string()) + " && script -qec " +
      ShellQuoted(ShellQuoted(PLUMECHART_EXE) + " render --batch jobs.jsonl --jobs 1") +
      " /dev/null > terminal.txt";
  // With -e, script returns the exit code of the program it ran, so 0 covers the batch too.
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string shown = ReadText(dir / "terminal.txt");
  // The line starts by returning to the left edge and erasing what was there; at 30 of 30 the bar
  // is full.
  EXPECT_NE(shown.find("\r\033[K[##############################] 30/30  "), std::string::npos)
      << shown;
  EXPECT_NE(shown.find(" charts/s  0 s left"), std::string::npos) << shown;
  EXPECT_NE(shown.find("plumechart: 30 rendered, 0 failed, "), std::string::npos) << shown;

  // Without a terminal there is no progress line.
  const TRun piped = RunPlumechart(dir, {"render", "--batch", "jobs.jsonl", "--jobs", "4"});
  // The carriage return marks a redrawn line, so none may reach a pipe or a log.
  EXPECT_EQ(piped.Err.find('\r'), std::string::npos) << piped.Err;
}

TEST(Batch, AnUnreadableOrEmptyJobsFileIsADataError) {
  const fs::path dir = TestFolder();
  TRun run = RunPlumechart(dir, {"render", "--batch", "missing.jsonl"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_NE(run.Err.find("cannot open \"missing.jsonl\""), std::string::npos) << run.Err;
  // A line of spaces counts as blank too, and a file without any job is an error rather than a
  // batch of zero.
  WriteText(dir / "empty.jsonl", "\n  \n");
  run = RunPlumechart(dir, {"render", "--batch", "empty.jsonl"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_NE(run.Err.find("empty.jsonl: empty batch: no jobs"), std::string::npos) << run.Err;
}

}  // namespace
