// A main for the fuzz programs in ordinary builds: feeds every file named on the command line
// (folders: every file in them) to LLVMFuzzerTestOneInput once, so that the seeds and the
// inputs of earlier findings run with every test run, under whatever sanitizers the build has.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
  std::printf("replaying %s (%zu bytes)\n", file.c_str(), bytes.size());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) {
          Replay(entry.path());
          ++count;
        }
      }
    } else if (std::filesystem::exists(path)) {
      Replay(path);
      ++count;
    }
  }
  std::printf("%d inputs replayed\n", count);
  // A corpus folder that moved or was misnamed would otherwise make a test that checks nothing.
  if (count == 0) {
    std::fprintf(stderr, "no input found to replay\n");
    return 1;
  }
  return 0;
}
