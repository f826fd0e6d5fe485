// The text engine at the edges of a process's life: a child forked while the font configuration
// is still being read in the background, and text measured after main has returned. Each case
// runs in a child process, and its text must measure as in this one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/graphics/RasterSurface.h"
#include "platform/graphics/TextLayout.h"
#include "tests/support/ChildProcess.h"

namespace {

// A child left waiting for something that never comes ends after this many seconds.
constexpr unsigned kPatience = 20;

std::string Width(const char* text) {
  TLogFont bold;
  bold.Weight = 700;
  return std::to_string(MeasureText(TLogFont{}, text).cx) + " " +
         std::to_string(MeasureText(bold, text).cx);
}

// The first device context of the process starts reading the font configuration on a thread of
// Pango's; the fork comes while that thread still works, and the child, which has no such
// thread, must not wait for it.
TEST(TextEngine, AChildForkedWhileTheFontsAreSetUpMeasuresText) {
  TRasterSurface surface(8, 8);
  const test_support::TChildResult run = test_support::RunInChild([] {
    alarm(kPatience);
    return Width("Cash Flow");
  });
  EXPECT_TRUE(run.Exited) << "status " << run.Status;
  EXPECT_EQ(run.Output, Width("Cash Flow"));
}

// Objects destroyed during the exit (a static canvas, a window) may measure and draw after the
// main thread's own objects are gone. The child measures before the exit, in an exit handler
// that runs while its engine lives, and in one that runs after that engine was freed.
int exitPipe = -1;

void Send(const std::string& text) {
  if (write(exitPipe, text.data(), text.size()) < 0) _exit(2);
}

TEST(TextEngine, TextMeasuredDuringTheExitMeasuresAsBefore) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    alarm(kPatience);
    exitPipe = fds[1];
    std::atexit([] { Send(" | " + Width("Revenue")); });  // runs last
    Send(Width("Revenue"));
    std::atexit([] { Send(" | " + Width("Revenue")); });  // runs first
    std::exit(0);
  }
  close(fds[1]);
  std::string seen;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, n);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  const std::string width = Width("Revenue");
  EXPECT_EQ(seen, width + " | " + width + " | " + width);
}

}  // namespace
