#pragma once
/// @file
/// A timer component: runs its OnTimer handler every Interval milliseconds from the message
/// loop of the installed window backend, as long as it is enabled.

#include <cstdint>

#include "platform/base/Classes.h"

/// Runs OnTimer every Interval milliseconds while Enabled, from the message loop (GTK), or
/// when the headless backend's clock is moved on (THeadlessBackend::AdvanceTime). The timer
/// runs on the backend installed when it started ticking; install the backend first.
class TTimer : public TComponent {
 public:
  /// A timer owned by AOwner, enabled, with an interval of 1000 ms and no handler.
  explicit TTimer(TComponent* AOwner);
  /// Stops the timer.
  ~TTimer() override;

  /// Whether the timer ticks; default true. It ticks only with an Interval above 0 and an
  /// OnTimer handler.
  ///@{
  bool Enabled() const { return Enabled_; }
  void SetEnabled(bool value);
  ///@}
  /// The time between ticks in milliseconds; default 1000. 0 stops the timer. A new interval
  /// starts counting from now.
  ///@{
  std::uint32_t Interval() const { return Interval_; }
  void SetInterval(std::uint32_t value);
  ///@}
  /// The handler run on every tick, with the timer as Sender.
  ///@{
  const TNotifyEvent& OnTimer() const { return OnTimer_; }
  void SetOnTimer(TNotifyEvent handler);
  ///@}

 protected:
  /// One tick: runs OnTimer.
  virtual void Timer();

 private:
  // Starts or stops the backend's timer to match Enabled, Interval and OnTimer.
  void Update();

  bool Enabled_ = true;
  std::uint32_t Interval_ = 1000;
  TNotifyEvent OnTimer_;
  std::uint64_t Id_ = 0;  ///< the backend's timer, 0 while stopped
};
