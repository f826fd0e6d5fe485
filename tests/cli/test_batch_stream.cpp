// Batches past one process: jobs read from a pipe as they arrive, the report that programs
// read, shares of one jobs file, a report on a closed pipe, the threads of the machine, and
// GNU parallel feeding several processes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/CliRun.h"

using namespace cli_test;
using nlohmann::json;

// Sanitizers reserve address space that a limit cannot leave room for.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLUME_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PLUME_TEST_SANITIZED 1
#endif
#endif

namespace {

std::string Job(const std::string& output, int value = 3) {
  return R"({"output":")" + output + R"(","width":120,"height":90,"series":[{"points":[[1,)" +
         std::to_string(value) + "],[2,5]]}]}";
}

// The records of a report, each parsed; a line that is no JSON fails the test.
std::vector<json> Records(const std::string& text) {
  std::vector<json> records;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "the last line of the report has no end";
    const std::string line = text.substr(start, end - start);
    records.push_back(json::parse(line, nullptr, false));
    EXPECT_FALSE(records.back().is_discarded()) << line;
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return records;
}

// A PNG file that ends with its IEND chunk: written whole.
bool WholePng(const fs::path& path) {
  const std::string bytes = ReadText(path);
  return bytes.size() > 20 && bytes.substr(1, 3) == "PNG" &&
         bytes.substr(bytes.size() - 8, 4) == "IEND";
}

TEST(BatchStream, AJobFromAPipeStartsBeforeTheInputEnds) {
  const fs::path dir = TestFolder();
  fs::create_directories(dir / "out");
  // The second job is written only once the first one's picture and record are there; a
  // batch that waited for the end of its input would wait here until the timeout.
  const std::string command =
      "cd " + ShellQuoted(dir.string()) + " && { echo " + ShellQuoted(Job("out/1.png")) +
      "; for i in $(seq 400); do grep -q '\"line\":1' report.jsonl 2>/dev/null && "
      "[ -s out/1.png ] && break; sleep 0.025; done; [ -s out/1.png ] && echo started > "
      "started.txt; echo " +
      ShellQuoted(Job("out/2.png")) + "; } | " + ShellQuoted(PLUMECHART_EXE) +
      " render --batch - --report report.jsonl 2>err.txt";
  const int status = std::system(command.c_str());
  const std::string err = ReadText(dir / "err.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  EXPECT_EQ(ReadText(dir / "started.txt"), "started\n");
  EXPECT_TRUE(WholePng(dir / "out/2.png"));
  const std::vector<json> records = Records(ReadText(dir / "report.jsonl"));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1]["line"], 2);
  EXPECT_EQ(records[2]["summary"]["ok"], 2);
  EXPECT_NE(err.find("plumechart: 2 rendered, 0 failed, "), std::string::npos) << err;
}

TEST(BatchStream, TheReportHasARecordOfEveryJobInLineOrderAndASummary) {
  const fs::path dir = TestFolder();
  fs::create_directories(dir / "out");
  struct TCase {
    std::string Text;
    json Output;        // null when the job names none that can be read
    std::string Error;  // empty for a good job
    json Path;          // null when the fault is no value of the description
    int Column = 0;
  };
  const std::vector<TCase> cases = {
      {Job("out/a.png"), "out/a.png", "", nullptr},
      {R"({"output":"out/b.png","series":[{"kind":"donut","points":[[1,2]]}]})", "out/b.png",
       "unknown series kind \"donut\" (expected line, smooth, bar, area, scatter or pie)",
       "series[0].kind"},
      {R"({"output":"out/c.png","series":[{"points":[[1,2],[2,"x"]]}]})", "out/c.png",
       "expected a number, found a string", "series[0].points[1][1]"},
      {R"([1,2])", nullptr, "expected an object describing a chart, found an array", ""},
      {R"({"series":[{"points":[[1,2]]}]})", nullptr,
       "missing: every chart of a batch names its output file", "output"},
      {Job("out/d.gif"), "out/d.gif",
       "cannot tell the format of \"out/d.gif\" from its extension: use .png, .svg, .pdf or "
       ".emf, or give --to",
       "output"},
      {Job("out/a.png"), "out/a.png", "output \"out/a.png\" is already the output of line 1",
       "output"},
      {Job("no/such/folder/e.png"), "no/such/folder/e.png",
       "Cannot create file \"no/such/folder/e.png\". No such file or directory", nullptr},
      {R"({"output": "out/f.png", "series": [)", nullptr, "invalid JSON", nullptr, 36},
      {R"({"output":"out/g.png","title":"a","title":"b","series":[]})", "out/g.png",
       "property \"title\" appears twice in one object", nullptr},
      // The message quotes a byte that is not UTF-8: the report stays valid JSON.
      {Job("out/h\xff.png"), nullptr,
       "invalid JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; "
       "last read: '\"out/h\xEF\xBF\xBD'",
       nullptr, 17},
      {Job("out/i.svg"), "out/i.svg", "", nullptr},
  };
  std::string text;
  for (const TCase& c : cases) text += c.Text + "\n\n";  // blank lines count too
  WriteText(dir / "jobs.jsonl", text);
  const TRun run =
      RunPlumechart(dir, {"render", "--batch", "jobs.jsonl", "--jobs", "3", "--report", "-"});
  EXPECT_EQ(run.Code, 1) << run.Err;
  const std::vector<json> records = Records(run.Out);
  ASSERT_EQ(records.size(), cases.size() + 1) << run.Out;
  std::int64_t good = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    const json& r = records[i];
    SCOPED_TRACE(r.dump());
    EXPECT_EQ(r["line"], 2 * i + 1);
    EXPECT_EQ(r["output"], c.Output);
    EXPECT_GE(r["seconds"].get<double>(), 0.0);
    if (c.Error.empty()) {
      ++good;
      EXPECT_EQ(r["status"], "ok");
      const std::string name = r["output"].get<std::string>();
      const fs::path written =
          dir /
          (name.find("\xEF\xBF\xBD") == std::string::npos ? name : std::string("out/h\xff.png"));
      EXPECT_EQ(r["bytes"], fs::file_size(written));
      EXPECT_FALSE(r.contains("error"));
      continue;
    }
    EXPECT_EQ(r["status"], "error");
    EXPECT_EQ(r["error"].get<std::string>().substr(0, c.Error.size()), c.Error);
    EXPECT_EQ(r.contains("path") ? r["path"] : json(nullptr), c.Path);
    EXPECT_EQ(r.value("column", 0), c.Column);
    EXPECT_FALSE(r.contains("bytes"));
    // Standard error has the same failure with its file and line.
    EXPECT_NE(run.Err.find("plumechart: jobs.jsonl:" + std::to_string(2 * i + 1) + ":"),
              std::string::npos)
        << run.Err;
  }
  const json& summary = records.back()["summary"];
  EXPECT_EQ(summary["lines"], 2 * cases.size());
  EXPECT_EQ(summary["jobs"], cases.size());
  EXPECT_EQ(summary["ok"], good);
  EXPECT_EQ(summary["failed"], std::int64_t(cases.size()) - good);
  EXPECT_EQ(summary["blank"], cases.size());
  EXPECT_EQ(summary["skipped"], 0);
  EXPECT_FALSE(summary.contains("shard"));
  EXPECT_FALSE(fs::exists(dir / "out/b.png"));
  // The human summary stays on standard error.
  EXPECT_NE(run.Err.find("plumechart: " + std::to_string(good) + " rendered, "), std::string::npos);
}

// The earlier line keeps a shared output even when it is slow to draw and the later ones are
// quick: they fail, naming it, and the file holds its picture.
TEST(BatchStream, OfJobsSharingAnOutputTheEarliestLineWritesIt) {
  const fs::path dir = TestFolder();
  std::string points;
  for (int i = 0; i < 20000; ++i)
    points +=
        std::string(i ? "," : "") + "[" + std::to_string(i) + "," + std::to_string(i % 97) + "]";
  std::string text = R"({"output":"same.png","width":3000,"height":2000,"series":[)"
                     R"({"kind":"smooth","points":[)" +
                     points + "]}]}\n";
  for (int i = 0; i < 30; ++i) text += Job(i % 2 ? "same.png" : "./x/../same.png") + "\n";
  fs::create_directories(dir / "x");
  WriteText(dir / "jobs.jsonl", text);
  const TRun run =
      RunPlumechart(dir, {"render", "--batch", "jobs.jsonl", "--jobs", "4", "--report", "-"});
  EXPECT_EQ(run.Code, 1) << run.Err;
  const std::vector<json> records = Records(run.Out);
  ASSERT_EQ(records.size(), 32u);
  EXPECT_EQ(records[0]["status"], "ok") << records[0];
  for (std::size_t i = 1; i <= 30; ++i) {
    EXPECT_EQ(records[i]["status"], "error");
    EXPECT_EQ(records[i]["error"].get<std::string>().substr(8),
              records[i]["output"].get<std::string>() + "\" is already the output of line 1")
        << records[i];
  }
  const TImage image = ReadImage(dir / "same.png");
  EXPECT_EQ(image.Width, 3000);
}

TEST(BatchStream, ShardsShareTheLinesOfOneFileWithoutOverlap) {
  const fs::path dir = TestFolder();
  fs::create_directories(dir / "out");
  std::string text;
  for (int line = 1; line <= 11; ++line)
    text += line == 6 ? "\n" : Job("out/" + std::to_string(line) + ".png", line) + "\n";
  WriteText(dir / "jobs.jsonl", text);
  std::map<std::string, int> owners;  // output -> shard
  std::int64_t lines = 0;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const std::string shard = std::to_string(k) + "/3";
    const TRun run =
        RunPlumechart(dir, {"render", "--batch", "jobs.jsonl", "--shard", shard, "--report", "-"});
    EXPECT_EQ(run.Code, 0) << run.Err;
    const std::vector<json> records = Records(run.Out);
    ASSERT_FALSE(records.empty());
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
      EXPECT_EQ(records[i]["line"].get<int>() % 3, k);
      EXPECT_TRUE(owners.emplace(records[i]["output"].get<std::string>(), k).second);
    }
    const json& summary = records.back()["summary"];
    EXPECT_EQ(summary["shard"], shard);
    EXPECT_EQ(summary["lines"], 11);
    EXPECT_EQ(summary["ok"].get<std::int64_t>() + summary["blank"].get<std::int64_t>() +
                  summary["skipped"].get<std::int64_t>(),
              11);
    lines += summary["ok"].get<std::int64_t>();
    EXPECT_NE(run.Err.find(" skipped (shard " + shard + "), "), std::string::npos) << run.Err;
  }
  EXPECT_EQ(lines, 10);
  EXPECT_EQ(owners.size(), 10u);
  // Line L (from 1) is the share L % N: line 1 is shard 1's, line 3 shard 0's.
  EXPECT_EQ(owners["out/1.png"], 1);
  EXPECT_EQ(owners["out/3.png"], 0);
  for (const auto& [output, shard] : owners) EXPECT_TRUE(WholePng(dir / output)) << output;

  // A shard of a file that has jobs, but none of its own, succeeds with nothing to do.
  WriteText(dir / "one.jsonl", Job("out/one.png") + "\n");
  const TRun none = RunPlumechart(dir, {"render", "--batch", "one.jsonl", "--shard", "0/2"});
  EXPECT_EQ(none.Code, 0) << none.Err;
  EXPECT_FALSE(fs::exists(dir / "out/one.png"));
}

TEST(BatchStream, BadShardsAndBatchOptionsWithoutABatchAreUsageErrors) {
  const fs::path dir = TestFolder();
  WriteText(dir / "jobs.jsonl", Job("a.png") + "\n");
  for (const std::string shard : {"3/3", "-1/2", "1/0", "a/b", "1", "1/2/3", "", "0/ 2", "+0/2"}) {
    SCOPED_TRACE(shard);
    const TRun run = RunPlumechart(dir, {"render", "--batch", "jobs.jsonl", "--shard", shard});
    EXPECT_EQ(run.Code, 2) << run.Err;
    EXPECT_NE(run.Err.find("--shard: expected K/N, whole numbers with 0 <= K < N"),
              std::string::npos)
        << run.Err;
  }
  WriteText(dir / "data.csv", "x,a\n1,2\n2,3\n");
  for (const std::string option : {"--report", "--shard"}) {
    const TRun run = RunPlumechart(dir, {"render", "data.csv", "-o", "a.png", option, "0/1"});
    EXPECT_EQ(run.Code, 2) << run.Err;
    EXPECT_NE(run.Err.find(option + " requires --batch"), std::string::npos) << run.Err;
  }
  EXPECT_FALSE(fs::exists(dir / "a.png"));
  // A report that would empty the jobs file is refused, and the jobs are left as they were.
  const TRun same =
      RunPlumechart(dir, {"render", "--batch", "jobs.jsonl", "--report", "jobs.jsonl"});
  EXPECT_EQ(same.Code, 2);
  EXPECT_NE(same.Err.find("--report: \"jobs.jsonl\" is the jobs file of the batch"),
            std::string::npos)
      << same.Err;
  EXPECT_EQ(ReadText(dir / "jobs.jsonl"), Job("a.png") + "\n");
  // A report that cannot be created stops the batch before any job.
  const TRun run =
      RunPlumechart(dir, {"render", "--batch", "jobs.jsonl", "--report", "no/such/r.jsonl"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_NE(run.Err.find("cannot create the report \"no/such/r.jsonl\": No such file"),
            std::string::npos)
      << run.Err;
  EXPECT_FALSE(fs::exists(dir / "a.png"));
}

TEST(BatchStream, AClosedReportPipeStopsTheBatchCleanly) {
  const fs::path dir = TestFolder();
  fs::create_directories(dir / "out");
  std::string text;
  for (int i = 1; i <= 400; ++i) text += Job("out/" + std::to_string(i) + ".png", i) + "\n";
  WriteText(dir / "jobs.jsonl", text);
  // The shell gives the exit code of plumechart, not of head.
  const std::string command = "cd " + ShellQuoted(dir.string()) + " && " +
                              ShellQuoted(PLUMECHART_EXE) +
                              " render --batch jobs.jsonl --jobs 2 --report - 2>err.txt | head -n 1"
                              " >head.txt; exit ${PIPESTATUS[0]}";
  const int status = std::system(("bash -c " + ShellQuoted(command)).c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = ReadText(dir / "err.txt");
  EXPECT_NE(err.find("plumechart: cannot write the report to standard output: Broken pipe; the "
                     "batch stopped after line "),
            std::string::npos)
      << err;
  EXPECT_EQ(Records(ReadText(dir / "head.txt")).at(0)["line"], 1);
  // Every picture there is whole, no temporary file is left, and the batch did not go on.
  std::size_t pictures = 0;
  for (const auto& entry : fs::directory_iterator(dir / "out")) {
    EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
    EXPECT_TRUE(WholePng(entry.path())) << entry.path();
    ++pictures;
  }
  EXPECT_LT(pictures, 400u);
}

TEST(BatchStream, JobsAboveTheMachinesThreadsAreLoweredAndAThreadThatCannotStartIsAnError) {
  const fs::path dir = TestFolder();
  WriteText(dir / "jobs.jsonl", Job("a.png") + "\n");
  TRun run = RunPlumechart(dir, {"render", "--batch", "jobs.jsonl", "--jobs", "1024"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Err.find("plumechart: --jobs 1024 is more than the "), std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find(" threads this machine runs at once: using "), std::string::npos);
  EXPECT_TRUE(WholePng(dir / "a.png"));
#ifdef PLUME_TEST_SANITIZED
  GTEST_SKIP() << "sanitizers reserve address space that a limit cannot leave room for";
#endif
  // Stacks of 500 MB under a limit of 400 MB: no thread can start.
  fs::remove(dir / "a.png");
  run = RunPlumechart(dir, {"render", "--batch", "jobs.jsonl", "--jobs", "2"}, "",
                      "ulimit -s 500000 && ulimit -v 400000 && ");
  EXPECT_EQ(run.Code, 1) << run.Err;
  EXPECT_NE(run.Err.find("plumechart: cannot start thread 1 of the batch: "), std::string::npos)
      << run.Err;
  EXPECT_FALSE(fs::exists(dir / "a.png"));
}

// 2,000 jobs, a bad one every 97 lines, through GNU parallel into 4 processes of 500 lines
// each. The tag ({#}, the number of the process's share) turns a line of a share back into
// the line of the file.
TEST(BatchStream, GnuParallelSharesTheJobsAndTheReportsAddUpToTheInput) {
  const fs::path dir = TestFolder();
  fs::create_directories(dir / "out");
  constexpr int Lines = 2000;
  constexpr int Share = 500;
  std::string text;
  std::set<int> bad;
  for (int line = 1; line <= Lines; ++line) {
    if (line % 97 == 0) {
      bad.insert(line);
      text += R"({"output":"out/bad)" + std::to_string(line) +
              R"(.png","series":[]})"
              "\n";
    } else {
      text += Job("out/" + std::to_string(line) + ".png", line % 50) + "\n";
    }
  }
  WriteText(dir / "jobs.jsonl", text);
  const std::string command = "cd " + ShellQuoted(dir.string()) + " && parallel --pipe -N " +
                              std::to_string(Share) + " -j 4 --tagstring '{#}' " +
                              ShellQuoted(PLUMECHART_EXE) +
                              " render --batch - --jobs 2 --report - <jobs.jsonl >reports.txt "
                              "2>err.txt";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status));
  // GNU parallel exits with the number of processes that failed: all four had a bad job.
  EXPECT_EQ(WEXITSTATUS(status), 4) << ReadText(dir / "err.txt");

  std::map<int, json> byLine;
  std::int64_t summed = 0;
  int summaries = 0;
  std::istringstream reports(ReadText(dir / "reports.txt"));
  for (std::string tagged; std::getline(reports, tagged);) {
    const std::size_t tab = tagged.find('\t');
    ASSERT_NE(tab, std::string::npos) << tagged;
    const int share = std::stoi(tagged.substr(0, tab));
    const json record = json::parse(tagged.substr(tab + 1));
    if (record.contains("summary")) {
      ++summaries;
      summed += record["summary"]["lines"].get<std::int64_t>();
      continue;
    }
    const int line = (share - 1) * Share + record["line"].get<int>();
    EXPECT_TRUE(byLine.emplace(line, record).second) << "line " << line << " twice";
  }
  EXPECT_EQ(summaries, Lines / Share);
  EXPECT_EQ(summed, Lines);
  ASSERT_EQ(byLine.size(), std::size_t(Lines));
  for (const auto& [line, record] : byLine) {
    if (bad.contains(line)) {
      EXPECT_EQ(record["status"], "error") << line;
      EXPECT_EQ(record["output"], "out/bad" + std::to_string(line) + ".png");
      EXPECT_EQ(record["path"], "series");
    } else {
      EXPECT_EQ(record["status"], "ok") << line;
      EXPECT_EQ(record["output"], "out/" + std::to_string(line) + ".png");
    }
  }
  // Every good output exists once, and nothing else was written.
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir / "out")) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with("bad")) << name;
    ++files;
  }
  EXPECT_EQ(files, std::size_t(Lines) - bad.size());
  EXPECT_TRUE(WholePng(dir / "out/1999.png"));
}

}  // namespace
