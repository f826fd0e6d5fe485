/*
 * Setters record a new value and call Update, which alone starts the backend's timer, and its
 * ticks come back through Timer.
 */
#include "platform/ui/Timer.h"

#include <utility>

#include "platform/ui/WindowBackend.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
  if (Id_ != 0) WindowBackend().StopTimer(Id_);
}

void TTimer::SetEnabled(bool value) {
  if (value == Enabled_) return;
  Enabled_ = value;
  Update();
}

void TTimer::SetInterval(std::uint32_t value) {
  if (value == Interval_) return;
  Interval_ = value;
  // A running timer starts again with the new interval.
  if (Id_ != 0) {
    WindowBackend().StopTimer(Id_);
    // Without this reset Update would take the timer for running and not start it again.
    Id_ = 0;
  }
  Update();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  OnTimer_ = std::move(handler);
  // Swapping handlers keeps a running timer's rhythm, since Timer reads OnTimer_ at each tick.
  Update();
}

void TTimer::Timer() {
  if (OnTimer_) OnTimer_(this);
}

void TTimer::Update() {
  const bool run = Enabled_ && Interval_ > 0 && OnTimer_;
  if (run && Id_ == 0) {
    // The lambda holds a bare this, so the destructor must stop the timer.
    Id_ = WindowBackend().StartTimer(Interval_, [this] { Timer(); });
  } else if (!run && Id_ != 0) {
    WindowBackend().StopTimer(Id_);
    Id_ = 0;
  }
}
