#pragma once
// The progress bar of a batch on a terminal: done/total, failures, rate and the time left, on
// one line of standard error that is redrawn in place. A batch read from a pipe, whose total
// is not known, shows the jobs done and the rate.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>

class TProgressBar {
 public:
  // Draws nothing unless Enabled (the batch enables it when standard error is a terminal).
  TProgressBar(std::optional<std::size_t> Total, bool Enabled, std::FILE* Out = stderr);
  void Show(std::size_t Done, std::size_t Failed);
  // Clears the bar's line (the next Show draws it again).
  void Finish();

 private:
  std::optional<std::size_t> Total_;
  bool Enabled_;
  std::FILE* Out_;
  std::chrono::steady_clock::time_point Start_;
};
