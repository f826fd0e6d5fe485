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

TEST(SaveInPlace, RefusedUnlessAllowed) {
  const fs::path dir = fs::path(PLUME_TEST_OUTPUT_DIR) / "chart" / "save_in_place";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path target = dir / "chart.png";
  std::ofstream(target) << "earlier";
  const std::string lock = "chattr +i '" + dir.string() + "' 2>/dev/null";
  if (std::system(lock.c_str()) != 0) GTEST_SKIP() << "chattr +i is not allowed here";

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

  const std::string unlock = "chattr -i '" + dir.string() + "'";
  EXPECT_EQ(std::system(unlock.c_str()), 0);
}

}  // namespace
