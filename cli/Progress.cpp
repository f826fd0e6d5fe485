/*
 * Redraws one terminal line from the counts given to Show and the time since construction. The
 * rate is therefore an average over the whole run, and the time left is derived from it.
 */
#include "cli/Progress.h"

#include <algorithm>
#include <string>

TProgressBar::TProgressBar(std::optional<std::size_t> Total, bool Enabled, std::FILE* Out)
    : Total_(Total), Enabled_(Enabled), Out_(Out), Start_(std::chrono::steady_clock::now()) {}

void TProgressBar::Show(std::size_t Done, std::size_t Failed) {
  // An unknown total is not equal to 0 and goes on; a known total of 0 stops here, before the
  // division by it.
  if (!Enabled_ || Total_ == 0) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - Start_).count();
  const double rate = seconds > 0 ? double(Done) / seconds : 0.0;
  if (!Total_) {
    std::fprintf(Out_, "\r\033[K%zu done", Done);
    if (Failed > 0) std::fprintf(Out_, "  %zu failed", Failed);
    std::fprintf(Out_, "  %.1f charts/s", rate);
    std::fflush(Out_);
    return;
  }
  const std::size_t total = *Total_;
  constexpr std::size_t Width = 30;
  // Rounded down: 7 of 20 gives 7 * 30 / 20 = 10 marks. The cap on Done keeps Width - filled from
  // wrapping around.
  const std::size_t filled = std::min(Done, total) * Width / total;
  std::string bar(filled, '#');
  bar.append(Width - filled, '.');
  std::string left = "--";
  if (rate > 0)
    left =
        std::to_string(static_cast<long long>(double(total - std::min(Done, total)) / rate + 0.5)) +
        " s";
  std::fprintf(Out_, "\r\033[K[%s] %zu/%zu", bar.c_str(), Done, total);
  if (Failed > 0) std::fprintf(Out_, "  %zu failed", Failed);
  std::fprintf(Out_, "  %.1f charts/s  %s left", rate, left.c_str());
  std::fflush(Out_);
}

void TProgressBar::Finish() {
  if (!Enabled_) return;
  std::fprintf(Out_, "\r\033[K");
  std::fflush(Out_);
}
