// The timer component on the headless backend's clock.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Timer.h"
#include "platform/ui/WindowBackend.h"

namespace {

// Moves the headless backend's clock by hand, so ticks fall at exact times and no test waits.
// AdvanceTime runs the handlers that come due inside the call, and Now() read in a handler gives
// the time of that tick. The clock is shared and is not reset here, so exact times are measured
// from a start value.
THeadlessBackend& Headless() {
  return dynamic_cast<THeadlessBackend&>(WindowBackend());
}

TEST(Timer, TicksEveryIntervalWhileEnabledWithAHandler) {
  TTimer timer(nullptr);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000u);
  std::vector<std::uint64_t> ticks;
  Headless().AdvanceTime(5000);  // no handler yet: nothing runs
  const std::uint64_t start = Headless().Now();
  timer.SetInterval(10);
  timer.SetOnTimer([&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    ticks.push_back(Headless().Now() - start);
  });
  Headless().AdvanceTime(35);
  EXPECT_EQ(ticks, (std::vector<std::uint64_t>{10, 20, 30}));

  ticks.clear();
  timer.SetEnabled(false);
  Headless().AdvanceTime(100);
  EXPECT_TRUE(ticks.empty());
  timer.SetEnabled(true);  // counts from now again
  Headless().AdvanceTime(15);
  // The clock stood at 35 and moved to 135 while the timer was off. Enabling it starts a fresh
  // interval, so the tick falls at 145; keeping the old rhythm would have given 140 and 150.
  EXPECT_EQ(ticks, (std::vector<std::uint64_t>{145}));

  ticks.clear();
  // An interval of 0 stops the ticks even though the timer stays enabled and has a handler.
  timer.SetInterval(0);
  Headless().AdvanceTime(100);
  EXPECT_TRUE(ticks.empty());
}

TEST(Timer, TicksInTimeOrderAndMayStopThemselvesOrOthers) {
  std::string order;
  int fastTicks = 0;
  auto fast = std::make_unique<TTimer>(nullptr);
  TTimer slow(nullptr);
  fast->SetInterval(3);
  slow.SetInterval(5);
  fast->SetOnTimer([&](TObject*) {
    order += 'f';
    if (++fastTicks == 4) fast->SetEnabled(false);  // stops itself in its own tick
  });
  slow.SetOnTimer([&](TObject*) { order += 's'; });
  Headless().AdvanceTime(20);
  // fast at 3, 6, 9, 12 (then stopped); slow at 5, 10, 15, 20.
  EXPECT_EQ(order, "fsffsfss");

  // A timer destroyed while running ticks no more.
  order.clear();
  fast->SetEnabled(true);
  fast.reset();
  // The clock goes from 20 to 30, so slow ticks at 25 and 30. The destroyed timer would have added
  // ticks at 23, 26 and 29.
  Headless().AdvanceTime(10);
  EXPECT_EQ(order, "ss");
}

TEST(Timer, AnExceptionOfAHandlerReachesTheCallerOfTheClock) {
  TTimer timer(nullptr);
  timer.SetInterval(1);
  timer.SetOnTimer([](TObject*) { throw std::runtime_error("tick failed"); });
  EXPECT_THROW(Headless().AdvanceTime(1), std::runtime_error);
  timer.SetEnabled(false);
  // The clock must still work after a handler has thrown out of it.
  EXPECT_NO_THROW(Headless().AdvanceTime(10));
}

}  // namespace
