// Where the start-up time of one demo chart goes, stage by stage, across many fresh processes:
// the text set-up (fontconfig, Pango's fonts, the first layouts) happens inside the first
// stages that measure text, and the process exit after main holds the teardown of the thread's
// text engine. Every run is a new process, as a user's program is; each child prints the
// monotonic clock at the end of every stage and the parent adds the moment it started the child
// and the moment the child was gone, so the library loading before main and the exit after it
// are measured as well.
//
//   text_startup [--runs N] [PROGRAM...]   N runs (default 100) of each PROGRAM (default this
//                                          one) taken in turn; prints the median of each stage
//                                          in milliseconds. PROGRAM is another build of this
//                                          bench, so that two builds are compared in one run.
//   text_startup --child                   one run, the clock readings on stdout
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"

extern char** environ;

namespace {

constexpr std::int32_t kWidth = 800;
constexpr std::int32_t kHeight = 600;

// The stages a child reports, in order; the parent adds "load" before and "exit" after.
constexpr std::array<const char*, 6> kStages = {"surface", "series", "layout",
                                                "draw",    "png",    "free"};

std::int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int RunChild() {
  std::array<std::int64_t, kStages.size() + 1> at{};
  at[0] = Now();
  std::size_t size = 0;
  {
    TRasterSurface surface(kWidth, kHeight);
    at[1] = Now();
    const std::unique_ptr<TPlumeChart> chart = TPlumeChart::CreateOffscreen(kWidth, kHeight);
    chart->BeginUpdate();
    ApplyDemoSettings(*chart);
    AddDemoSeries(*chart);
    at[2] = Now();
    TCanvas canvas(&surface);
    chart->Calculate(kWidth, kHeight);
    at[3] = Now();
    chart->DrawChart(canvas);
    at[4] = Now();
    size = surface.EncodePng().size();
    at[5] = Now();
  }
  at[6] = Now();
  for (std::int64_t t : at) std::printf("%lld ", (long long)t);
  std::printf("%zu\n", size);
  return size > 0 ? 0 : 1;
}

// One child run: the clock when it was started, its readings, the clock when it was gone.
bool RunOnce(const std::string& program, std::vector<std::int64_t>& readings) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::string child = "--child";
  char* argv[] = {const_cast<char*>(program.c_str()), child.data(), nullptr};
  pid_t pid = 0;
  const std::int64_t start = Now();
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) return false;
  const std::int64_t end = Now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  readings.assign(1, start);
  const char* p = out.c_str();
  for (std::size_t k = 0; k <= kStages.size(); ++k) {
    char* next = nullptr;
    readings.push_back(std::strtoll(p, &next, 10));
    if (next == p) return false;
    p = next;
  }
  readings.push_back(end);
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 100;
  std::vector<std::string> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--child") return RunChild();
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (!arg.empty() && arg[0] != '-') {
      programs.push_back(arg);
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [PROGRAM...] | --child\n", argv[0]);
      return 2;
    }
  }
  if (programs.empty()) programs.push_back("/proc/self/exe");
  // times[program][stage][run]: load, the child's stages, exit, and the whole process.
  const std::size_t columns = kStages.size() + 3;
  std::vector<std::vector<std::vector<double>>> times(programs.size(),
                                                      std::vector<std::vector<double>>(columns));
  std::vector<std::int64_t> r;
  for (int run = 0; run < runs; ++run) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      if (!RunOnce(programs[p], r)) {
        std::fprintf(stderr, "%s --child failed\n", programs[p].c_str());
        return 1;
      }
      // r: start, main, the stages' ends, gone.
      for (std::size_t k = 0; k + 1 < r.size(); ++k)
        times[p][k].push_back(double(r[k + 1] - r[k]) / 1e6);
      times[p][columns - 1].push_back(double(r.back() - r.front()) / 1e6);
    }
  }
  std::printf("%-8s", "ms");
  std::printf(" %8s", "load");
  for (const char* stage : kStages) std::printf(" %8s", stage);
  std::printf(" %8s %8s  (median of %d runs)\n", "exit", "whole", runs);
  for (std::size_t p = 0; p < programs.size(); ++p) {
    std::printf("%-8zu", p + 1);
    for (const auto& column : times[p]) std::printf(" %8.3f", Median(column));
    std::printf("  %s\n", programs[p].c_str());
  }
  return 0;
}
