#pragma once
// Runs the plumechart program as a subprocess in a folder of its own, and reads back what it
// wrote with programs that know nothing of the library (ImageMagick for PNG pixels).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/DemoFiles.h"

namespace cli_test {

namespace fs = std::filesystem;

struct TRun {
  int Code = -1;
  std::string Out;
  std::string Err;
};

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A fresh, empty folder for one test, named after it.
inline fs::path TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const fs::path dir = fs::path(PLUME_TEST_OUTPUT_DIR) / "cli" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs `plumechart ARGS...` in Dir; standard input from StdinFile when given.
inline TRun RunPlumechart(const fs::path& Dir, const std::vector<std::string>& Args,
                          const std::string& StdinFile = "", const std::string& Prefix = "") {
  std::string command =
      "cd " + ShellQuoted(Dir.string()) + " && " + Prefix + ShellQuoted(PLUMECHART_EXE);
  // Appended piece by piece: GCC 12 misreads `" " + std::string` at -O3 (-Wrestrict).
  for (const std::string& a : Args) {
    command += ' ';
    command += ShellQuoted(a);
  }
  command += " >.stdout 2>.stderr";
  if (StdinFile.empty()) {
    command += " </dev/null";
  } else {
    command += " <";
    command += ShellQuoted(StdinFile);
  }
  const int status = std::system(command.c_str());
  TRun run;
  run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Out = ReadText(Dir / ".stdout");
  run.Err = ReadText(Dir / ".stderr");
  fs::remove(Dir / ".stdout");
  fs::remove(Dir / ".stderr");
  return run;
}

// Pixels of an image file as ImageMagick decodes them, 0x00BBGGRR like TColor.
struct TImage {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint32_t> Pixels;
  std::uint32_t At(std::int32_t x, std::int32_t y) const {
    return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)];
  }
  std::int64_t Count(std::uint32_t colour) const {
    std::int64_t n = 0;
    for (std::uint32_t p : Pixels) n += p == colour ? 1 : 0;
    return n;
  }
};

inline TImage ReadImage(const fs::path& path) {
  const fs::path ppm = path.string() + ".ppm";
  const std::string command = "convert " + ShellQuoted(path.string()) + " -depth 8 " +
                              ShellQuoted("ppm:" + ppm.string()) + " 2>/dev/null";
  TImage image;
  if (std::system(command.c_str()) != 0) return image;
  const std::string bytes = ReadText(ppm);
  fs::remove(ppm);
  std::istringstream header(bytes);
  std::string magic;
  int maxValue = 0;
  header >> magic >> image.Width >> image.Height >> maxValue;
  if (magic != "P6" || maxValue != 255) return {};
  const std::size_t start = std::size_t(header.tellg()) + 1;
  const std::size_t count = std::size_t(image.Width) * std::size_t(image.Height);
  if (bytes.size() < start + 3 * count) return {};
  image.Pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + start + 3 * i);
    image.Pixels[i] = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
  }
  return image;
}

}  // namespace cli_test
