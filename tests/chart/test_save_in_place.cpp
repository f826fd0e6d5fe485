// SaveToFile into a folder that takes no new files (an immutable folder; an unprivileged user
// gets the same from a folder without write permission): the writable file there cannot be
// replaced whole, so the save is refused unless the options allow writing in place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "chart/PlumeChart.h"
#include "platform/base/SysUtils.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Chattr(const char* flag, const fs::path& dir) {
  return std::string("chattr ") + flag + " '" + dir.string() + "' 2>/dev/null";
}

// The folder, locked; unlocked again (and a lock left by a crashed run undone first).
class SaveInPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir_ = fs::path(PLUME_TEST_OUTPUT_DIR) / "chart" / "save_in_place";
    if (fs::exists(Dir_) && std::system(Chattr("-i", Dir_).c_str()) != 0) {
      GTEST_SKIP() << "chattr -i is not allowed here";
    }
    fs::remove_all(Dir_);
    fs::create_directories(Dir_);
    std::ofstream(Dir_ / "chart.png") << "earlier";
    if (std::system(Chattr("+i", Dir_).c_str()) != 0)
      GTEST_SKIP() << "chattr +i is not allowed here";
    Locked_ = true;
  }
  void TearDown() override {
    if (Locked_) {
      EXPECT_EQ(std::system(Chattr("-i", Dir_).c_str()), 0);
    }
  }
  fs::path Dir_;
  bool Locked_ = false;
};

TEST_F(SaveInPlace, RefusedUnlessAllowed) {
  const fs::path target = Dir_ / "chart.png";
  const auto chart = TPlumeChart::CreateOffscreen(200, 150);
  chart->AddSeries(skLine)->AddXY(1, 2);
  try {
    chart->SaveToFile(target.string());
    ADD_FAILURE() << "saved";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().find("cannot be replaced whole; allow writing in place"),
              std::string::npos)
        << e.Message();
  }
  EXPECT_EQ(ReadText(target), "earlier");
  TSaveOptions options;
  options.AllowInPlace = true;
  chart->SaveToFile(target.string(), options);
  EXPECT_EQ(ReadText(target).substr(1, 3), "PNG");
}

}  // namespace
