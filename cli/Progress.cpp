#include "cli/Progress.h"

#include <string>

TProgressBar::TProgressBar(std::size_t Total, bool Enabled, std::FILE* Out)
    : Total_(Total), Enabled_(Enabled), Out_(Out), Start_(std::chrono::steady_clock::now()) {}

void TProgressBar::Show(std::size_t Done, std::size_t Failed) {
  if (!Enabled_ || Total_ == 0) return;
  constexpr std::size_t Width = 30;
  const std::size_t filled = Done * Width / Total_;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - Start_).count();
  const double rate = seconds > 0 ? double(Done) / seconds : 0.0;
  std::string bar(filled, '#');
  bar.append(Width - filled, '.');
  std::string left = "--";
  if (rate > 0)
    left = std::to_string(static_cast<long long>(double(Total_ - Done) / rate + 0.5)) + " s";
  std::fprintf(Out_, "\r\033[K[%s] %zu/%zu", bar.c_str(), Done, Total_);
  if (Failed > 0) std::fprintf(Out_, "  %zu failed", Failed);
  std::fprintf(Out_, "  %.1f charts/s  %s left", rate, left.c_str());
  std::fflush(Out_);
}

void TProgressBar::Finish() {
  if (!Enabled_) return;
  std::fprintf(Out_, "\r\033[K");
  std::fflush(Out_);
}
