// Grouped saves: the targets change only when the group is committed, each to all of its new
// bytes; a failure is reported for its own file; a group that is dropped leaves nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/FileSaveGroup.h"
#include "platform/base/SysUtils.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

class FileSaveGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir_ = fs::temp_directory_path() / ("plume_save_group_" + std::to_string(getpid()));
    fs::remove_all(Dir_);
    fs::create_directories(Dir_ / "a");
    fs::create_directories(Dir_ / "b");
  }
  void TearDown() override { fs::remove_all(Dir_); }
  std::string Path(const std::string& name) const { return (Dir_ / name).string(); }
  fs::path Dir_;
};

TEST_F(FileSaveGroup, TargetsChangeOnlyOnCommitInSeveralFolders) {
  std::ofstream(Dir_ / "a" / "old") << "earlier";
  TFileSaveGroup group;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      group.Add(Path((t % 2 ? "a/" : "b/") + std::to_string(t)), Bytes("file " + std::to_string(t)),
                std::size_t(t));
    });
  for (std::thread& thread : threads) thread.join();
  group.Add(Path("a/old"), Bytes("replaced"), 4);
  EXPECT_EQ(Names(Dir_ / "a"), std::set<std::string>{"old"}) << "nothing named before the commit";
  EXPECT_EQ(ReadText(Dir_ / "a" / "old"), "earlier");

  EXPECT_TRUE(group.Commit().empty());
  EXPECT_EQ(Names(Dir_ / "a"), (std::set<std::string>{"1", "3", "old"}));
  EXPECT_EQ(Names(Dir_ / "b"), (std::set<std::string>{"0", "2"}));
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(ReadText(Dir_ / (t % 2 ? "a" : "b") / std::to_string(t)),
              "file " + std::to_string(t));
  EXPECT_EQ(ReadText(Dir_ / "a" / "old"), "replaced");
  EXPECT_TRUE(group.Commit().empty()) << "an empty group commits nothing";
}

TEST_F(FileSaveGroup, FailuresNameTheirFileAndLeaveTheOthersSaved) {
  TFileSaveGroup group;
  // Fails at once: the folder does not exist.
  EXPECT_THROW(group.Add(Path("missing/x"), Bytes("x"), 0), EFCreateError);
  group.Add(Path("a/kept"), Bytes("kept"), 1);
  group.Add(Path("b/lost"), Bytes("lost"), 2);
  group.Add(Path("a/second"), Bytes("second"), 3);
  // Fails when named: its folder is gone by then.
  fs::remove(Dir_ / "b");
  const std::vector<TFileSaveGroup::TFailure> failures = group.Commit();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].Tag, 2u);
  EXPECT_EQ(failures[0].Message,
            "Cannot create file \"" + Path("b/lost") + "\". No such file or directory");
  EXPECT_EQ(ReadText(Dir_ / "a" / "kept"), "kept");
  EXPECT_EQ(ReadText(Dir_ / "a" / "second"), "second");
}

TEST_F(FileSaveGroup, DroppedGroupLeavesTargetsAndNoFiles) {
  std::ofstream(Dir_ / "a" / "old") << "earlier";
  {
    TFileSaveGroup group;
    group.Add(Path("a/old"), Bytes("replaced"), 0);
    group.Add(Path("a/new"), Bytes("new"), 1);
  }
  EXPECT_EQ(Names(Dir_ / "a"), std::set<std::string>{"old"});
  EXPECT_EQ(ReadText(Dir_ / "a" / "old"), "earlier");
}

// With a group size, full groups are committed in the background while more are added; the
// failures of every group come back from the final Commit.
TEST_F(FileSaveGroup, FullGroupsAreCommittedWhileMoreAreAdded) {
  TFileSaveGroup group({}, 4);
  std::set<std::string> expected;
  for (int i = 0; i < 10; ++i) {
    const std::string name = std::to_string(i);
    group.Add(Path("a/" + name), Bytes(name), std::size_t(i));
    expected.insert(name);
  }
  group.Add(Path("b/late"), Bytes("late"), 10);
  fs::remove(Dir_ / "b");  // the last group's file can no longer be named
  const std::vector<TFileSaveGroup::TFailure> failures = group.Commit();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].Tag, 10u);
  EXPECT_EQ(Names(Dir_ / "a"), expected);
  for (const std::string& name : expected) EXPECT_EQ(ReadText(Dir_ / "a" / name), name);
}

}  // namespace
