// Where outputs go: a batch leaves only its outputs, and an output that cannot be replaced
// whole (its folder takes no new files) is refused unless --in-place allows rewriting it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "tests/cli/CliRun.h"
#include "tests/support/Sanitized.h"

using namespace cli_test;

namespace {

const std::string Job =
    R"({"title":"T","width":120,"height":90,"series":[{"points":[[1,2],[2,3]]}]})";

std::string JobFor(const std::string& output) {
  return Job.substr(0, Job.size() - 1) + R"(,"output":")" + output + "\"}";
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

TEST(Outputs, ABatchLeavesOnlyItsOutputs) {
  const fs::path dir = TestFolder();
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  WriteText(dir / "a/old.png", "earlier");
  std::string jobs;
  std::set<std::string> inA = {"old.png"}, inB;
  for (int i = 0; i < 150; ++i) {  // more than one group of saves
    const std::string name = std::to_string(i) + (i % 3 ? ".png" : ".svg");
    (i % 2 ? inA : inB).insert(name);
    jobs += JobFor((i % 2 ? "a/" : "b/") + name) + "\n";
  }
  jobs += JobFor("a/old.png") + "\n";
  WriteText(dir / "jobs.jsonl", jobs);
  const TRun run = RunPlumechart(dir, {"render", "--batch", "jobs.jsonl", "--jobs", "3"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(Names(dir / "a"), inA);
  EXPECT_EQ(Names(dir / "b"), inB);
  EXPECT_EQ(ReadText(dir / "a/old.png").substr(1, 3), "PNG");
}

// A folder that takes no new files while its files stay writable: an immutable folder (root
// may set that; an unprivileged user gets the same from a folder without write permission).
class LockedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A lock left by a crashed run is undone first, or the folder could not be removed.
    const fs::path leftover = fs::path(PLUME_TEST_OUTPUT_DIR) / "cli" /
                              "LockedFolder.OutputIsRefusedUnlessWritingInPlaceIsAllowed" /
                              "locked";
    if (fs::exists(leftover)) {
      const std::string unlock = "chattr -i " + ShellQuoted(leftover.string()) + " 2>/dev/null";
      if (std::system(unlock.c_str()) != 0) GTEST_SKIP() << "chattr -i is not allowed here";
    }
    Dir_ = TestFolder();
    fs::create_directories(Dir_ / "locked");
    WriteText(Dir_ / "locked/out.png", "earlier");
    const std::string command =
        "chattr +i " + ShellQuoted((Dir_ / "locked").string()) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "chattr +i is not allowed here";
    Locked_ = true;
  }
  void TearDown() override {
    if (!Locked_) return;
    const std::string command = "chattr -i " + ShellQuoted((Dir_ / "locked").string());
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  fs::path Dir_;
  bool Locked_ = false;
};

TEST_F(LockedFolder, OutputIsRefusedUnlessWritingInPlaceIsAllowed) {
  WriteText(Dir_ / "data.csv", "x,a\n1,2\n2,3\n");
  WriteText(Dir_ / "jobs.jsonl", JobFor("locked/out.png") + "\n");
  const std::vector<std::vector<std::string>> commands = {
      {"render", "data.csv", "-o", "locked/out.png"},
      {"render", "--batch", "jobs.jsonl"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[1]);
    WriteText(Dir_ / "locked/out.png", "earlier");
    const TRun refused = RunPlumechart(Dir_, command);
    EXPECT_EQ(refused.Code, 1);
    EXPECT_NE(refused.Err.find("Cannot create file \"locked/out.png\". Operation not permitted: "
                               "its folder takes no new files, so it cannot be replaced whole"),
              std::string::npos)
        << refused.Err;
    EXPECT_EQ(ReadText(Dir_ / "locked/out.png"), "earlier");

    std::vector<std::string> inPlace = command;
    inPlace.push_back("--in-place");
    const TRun written = RunPlumechart(Dir_, inPlace);
    EXPECT_EQ(written.Code, 0) << written.Err;
    EXPECT_EQ(ReadText(Dir_ / "locked/out.png").substr(1, 3), "PNG");
    EXPECT_EQ(Names(Dir_ / "locked"), std::set<std::string>{"out.png"});
  }
}

// Out of memory: exit code 1, a message that names the picture's size, no file. The limit
// leaves room for the fonts (fontconfig does not survive running out while it loads them) but
// not for the largest picture. The batch runs one worker: every further thread takes stack and
// a malloc arena from the same limit, and a font thread that GLib cannot start ends the process.
TEST(Outputs, OutOfMemoryIsAnErrorAndWritesNothing) {
#ifdef PLUME_SANITIZED
  GTEST_SKIP() << "sanitizers reserve address space that a limit cannot leave room for";
#endif
  const fs::path dir = TestFolder();
  WriteText(dir / "data.csv", "x,a\n1,2\n2,3\n");
  WriteText(dir / "jobs.jsonl", R"({"width":8192,"height":8192,"scale":2,"output":"batch.png",)"
                                R"("series":[{"points":[[1,2],[2,3]]}]})"
                                "\n");
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"render", "data.csv", "--size", "8192x8192", "--scale", "2", "-o",
                                 "big.png"},
        std::vector<std::string>{"render", "--batch", "jobs.jsonl", "--jobs", "1"}}) {
    SCOPED_TRACE(command[1]);
    const TRun run = RunPlumechart(dir, command, "", "ulimit -v 700000 && ");
    EXPECT_EQ(run.Code, 1) << run.Err;
    EXPECT_NE(run.Err.find("Out of memory: cannot allocate an image surface of 16384 x 16384 "
                           "pixels (1.0 GiB)"),
              std::string::npos)
        << run.Err;
  }
  EXPECT_EQ(Names(dir), (std::set<std::string>{"data.csv", "jobs.jsonl"}));
}

}  // namespace
