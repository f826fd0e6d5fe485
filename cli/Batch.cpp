#include "cli/Batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliError.h"
#include "cli/JsonReader.h"
#include "cli/Progress.h"
#include "cli/Render.h"
#include "platform/base/FileSaveGroup.h"
#include "platform/base/SysUtils.h"

namespace {

// Outputs written before the disk is synced once for all of them: enough to make the sync's
// cost small. While one group syncs, the next grows (up to four times this), so that the
// drawing waits for the disk only when the disk is much slower than the drawing.
constexpr std::size_t BatchSaveGroup = 64;

struct TJob {
  std::int64_t Line = 0;
  std::string Text;
  std::optional<TChartDescription> Chart;
  TChartFormat Format = cfPng;
  std::string Error;  // empty while the job is good
};

// Runs Work(i) for i in [0, Count) on Threads threads; Tick runs on the calling thread about
// ten times a second and once at the end.
void ParallelFor(std::size_t Count, std::size_t Threads,
                 const std::function<void(std::size_t)>& Work, const std::function<void()>& Tick) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> running{Threads};
  std::mutex mutex;
  std::condition_variable finished;
  {
    std::vector<std::jthread> workers;
    workers.reserve(Threads);
    for (std::size_t t = 0; t < Threads; ++t)
      workers.emplace_back([&] {
        for (std::size_t i = next++; i < Count; i = next++) Work(i);
        if (--running == 0) {
          std::lock_guard lock(mutex);
          finished.notify_all();
        }
      });
    std::unique_lock lock(mutex);
    while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; }))
      Tick();
  }
  Tick();
}

std::string Describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ECliError& e) {
    return e.what();
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

std::vector<TJob> ReadJobs(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError("cannot open \"" + path + "\": " + std::strerror(errno));
  if (std::filesystem::is_directory(path))
    throw DataError("cannot read \"" + path + "\": it is a directory");
  std::vector<TJob> jobs;
  std::string text;
  for (std::int64_t line = 1; std::getline(in, text); ++line) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    jobs.push_back({line, std::move(text), std::nullopt, cfPng, {}});
    text.clear();
  }
  if (in.bad()) throw DataError(path + ": read error");
  if (jobs.empty()) throw DataError(path + ": empty batch: no jobs");
  return jobs;
}

// "JOBS:LINE: " before a message.
std::string Where(const TRenderOptions& options, const TJob& job) {
  return options.Batch + ":" + std::to_string(job.Line) + ": ";
}

void ParseJob(TJob& job, const TRenderOptions& options) {
  try {
    job.Chart = ReadJsonChart(job.Text, options.Batch, true, job.Line);
  } catch (...) {
    job.Error = Describe(std::current_exception());
  }
  std::string().swap(job.Text);
  if (!job.Chart) return;
  try {
    ApplyChartOptions(options, *job.Chart);
    std::string problem;
    const std::optional<TChartFormat> format =
        ChooseOutputFormat(job.Chart->Output, options.To, problem);
    if (!format) throw DataError(problem);
    if (job.Chart->Output == "-") throw DataError("a batch job cannot write to standard output");
    job.Format = *format;
  } catch (...) {
    job.Error = Where(options, job) + Describe(std::current_exception());
    job.Chart.reset();
  }
}

// Fails every job whose output an earlier line already writes.
void RejectSharedOutputs(std::vector<TJob>& jobs, const TRenderOptions& options) {
  std::map<std::filesystem::path, std::int64_t> owners;
  for (TJob& job : jobs) {
    if (!job.Chart) continue;
    std::error_code ec;
    std::filesystem::path key = std::filesystem::absolute(job.Chart->Output, ec).lexically_normal();
    if (ec) key = job.Chart->Output;
    auto [it, added] = owners.emplace(key, job.Line);
    if (added) continue;
    job.Error = Where(options, job) + "output \"" + job.Chart->Output +
                "\" is already the output of line " + std::to_string(it->second);
    job.Chart.reset();
  }
}

}  // namespace

int RunBatch(const TRenderOptions& O) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<TJob> jobs = ReadJobs(O.Batch);
  std::size_t threads = O.Jobs > 0 ? std::size_t(O.Jobs) : std::thread::hardware_concurrency();
  threads = std::clamp<std::size_t>(threads, 1, jobs.size());

  ParallelFor(
      jobs.size(), threads, [&](std::size_t i) { ParseJob(jobs[i], O); }, [] {});
  RejectSharedOutputs(jobs, O);

  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> failed{0};
  for (const TJob& job : jobs)
    if (!job.Error.empty()) ++done, ++failed;
  TProgressBar bar(jobs.size(), !O.NoProgress && isatty(STDERR_FILENO));
  // The outputs are saved in groups that wait for the disk once, in the background.
  TFileSaveGroup outputs(TFileSaveOptions{.AllowInPlace = O.InPlace}, BatchSaveGroup);
  ParallelFor(
      jobs.size(), threads,
      [&](std::size_t i) {
        TJob& job = jobs[i];
        if (!job.Chart) return;
        try {
          outputs.Add(job.Chart->Output, RenderChartBytes(*job.Chart, job.Format), i);
        } catch (...) {
          job.Error = Where(O, job) + Describe(std::current_exception());
          ++failed;
        }
        job.Chart.reset();
        ++done;
      },
      [&] { bar.Show(done, failed); });
  for (const TFileSaveGroup::TFailure& f : outputs.Commit()) {
    jobs[f.Tag].Error = Where(O, jobs[f.Tag]) + f.Message;
    ++failed;
  }
  bar.Finish();

  for (const TJob& job : jobs)
    if (!job.Error.empty()) std::fprintf(stderr, "plumechart: %s\n", job.Error.c_str());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "plumechart: %zu rendered, %zu failed, %.2f s\n",
               jobs.size() - failed.load(), failed.load(), seconds);
  return failed > 0 ? ecDataError : ecSuccess;
}
