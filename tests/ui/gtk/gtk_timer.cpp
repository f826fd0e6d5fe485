// The timer component on the GTK backend: ticks come from GLib's main loop at their interval,
// a timer that stops in its own tick ticks no more, and a destroyed one never ticks. Every
// wait is bounded by a guard of GLib's own.

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/ui/Timer.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/gtk/GtkBackend.h"

namespace {

TEST(GtkTimer, TicksFromTheMessageLoopAtItsInterval) {
  int argc = 1;
  char name[] = "ui_gtk_timer";
  char* args[] = {name, nullptr};
  char** argv = args;
  std::string problem;
  std::unique_ptr<TGtkBackend> opened = TGtkBackend::Open(argc, argv, problem);
  ASSERT_NE(opened, nullptr) << problem;
  TGtkBackend& gtk = *opened;
  InstallWindowBackend(std::move(opened));

  // Should the timers never tick, the guard ends the loop after five seconds.
  bool guardFired = false;
  const guint guard = g_timeout_add(
      5000,
      [](gpointer fired) -> gboolean {
        *static_cast<bool*>(fired) = true;
        WindowBackend().Terminate();
        return G_SOURCE_REMOVE;
      },
      &guardFired);

  using TClock = std::chrono::steady_clock;
  const TClock::time_point start = TClock::now();
  int ticks = 0, once = 0, never = 0;
  TTimer timer(nullptr);
  timer.SetInterval(20);
  timer.SetOnTimer([&](TObject*) {
    if (++ticks == 3) gtk.Terminate();
  });
  TTimer single(nullptr);
  single.SetInterval(5);
  single.SetOnTimer([&](TObject*) {
    ++once;
    single.SetEnabled(false);
  });
  {
    TTimer gone(nullptr);
    gone.SetInterval(1);
    gone.SetOnTimer([&](TObject*) { ++never; });
  }
  gtk.RunMessageLoop();
  const auto elapsed = TClock::now() - start;
  if (!guardFired) g_source_remove(guard);

  EXPECT_FALSE(guardFired) << "the timer did not tick three times within five seconds";
  EXPECT_EQ(ticks, 3);
  EXPECT_GE(elapsed, std::chrono::milliseconds(3 * 20 - 5));  // no tick before its time
  EXPECT_EQ(once, 1);
  EXPECT_EQ(never, 0);
}

}  // namespace
