// The cost of saving a file of metafile size (32 KiB) through the save routine and through a
// group of saves that syncs the disk once, next to the same temporary-file-and-rename save
// without the file's fsync and with an extra fsync of the folder, so that the price of each
// sync is visible. Files go to the working folder (run the
// program where the files would be written; /tmp is often a memory file system).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/FileSave.h"
#include "platform/base/FileSaveGroup.h"

namespace {

const std::vector<std::uint8_t> Bytes(32 * 1024, 0x5A);

void SaveByHand(bool syncFile, bool syncFolder) {
  const int fd = ::open(".bench_save.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  if (::write(fd, Bytes.data(), Bytes.size()) != ssize_t(Bytes.size())) return;
  if (syncFile) ::fsync(fd);
  ::close(fd);
  ::rename(".bench_save.tmp", "bench_save.out");
  if (syncFolder) {
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
}

void BM_SaveRoutine(benchmark::State& state) {
  for (auto _ : state) SaveFileAtomically("bench_save.out", Bytes);
  ::unlink("bench_save.out");
}
BENCHMARK(BM_SaveRoutine)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 64 files a group, as a batch saves them: one syncfs and one folder sync for all (the time
// is per file, to compare with the routine above).
void BM_GroupedSave(benchmark::State& state) {
  constexpr int Files = 64;
  for (auto _ : state) {
    TFileSaveGroup group;
    for (int i = 0; i < Files; ++i)
      group.Add("bench_save_" + std::to_string(i) + ".out", Bytes, std::size_t(i));
    group.Commit();
  }
  state.SetItemsProcessed(state.iterations() * Files);
  for (int i = 0; i < Files; ++i) ::unlink(("bench_save_" + std::to_string(i) + ".out").c_str());
}
BENCHMARK(BM_GroupedSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenameWithoutSync(benchmark::State& state) {
  for (auto _ : state) SaveByHand(false, false);
  ::unlink("bench_save.out");
}
BENCHMARK(BM_RenameWithoutSync)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RenameSyncFileOnly(benchmark::State& state) {
  for (auto _ : state) SaveByHand(true, false);
  ::unlink("bench_save.out");
}
BENCHMARK(BM_RenameSyncFileOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RenameSyncFileAndFolder(benchmark::State& state) {
  for (auto _ : state) SaveByHand(true, true);
  ::unlink("bench_save.out");
}
BENCHMARK(BM_RenameSyncFileAndFolder)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
