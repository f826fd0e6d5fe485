// Window surfaces get their pixels when the window first draws: forms and controls of the
// largest size cost no memory until then, and a drawing that cannot get its pixels raises
// EOutOfMemory naming the size. Runs in a child process with little room to grow (RLIMIT_AS).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/base/OutOfMemory.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowBackend.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Sanitized.h"

namespace {

using test_support::AddressSpaceInUse;

// What the child saw, one step a line.
std::string SizeThenDraw() {
  std::string seen;
  auto form = std::make_unique<TForm>(nullptr);
  TCustomPanel* panel = TComponent::Create<TCustomPanel>(form.get());
  panel->SetParent(form.get());
  const rlimit limit{AddressSpaceInUse() + (64u << 20), RLIM_INFINITY};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) return "setrlimit failed";
  try {
    form->SetBounds(0, 0, 40000, 40000);
    panel->SetBounds(0, 0, 32767, 32767);
    panel->HandleNeeded();
    seen += "sized\n";
  } catch (const std::exception& e) {
    seen += std::string("sizing failed: ") + e.what() + "\n";
  }
  try {
    TMessage paint;
    paint.Msg = WM_PAINT;
    panel->Dispatch(paint);
    seen += "drawn\n";
  } catch (const EOutOfMemory& e) {
    seen += e.Message() + "\n";
  }
  // A size that fits is drawn at once.
  panel->SetBounds(0, 0, 300, 200);
  TMessage paint;
  paint.Msg = WM_PAINT;
  panel->Dispatch(paint);
  seen += std::to_string(panel->Window().Surface().Width()) + " x " +
          std::to_string(panel->Window().Surface().Height()) + "\n";
  return seen;
}

TEST(LazySurfaces, LargestWindowsCostNothingUntilTheyDraw) {
#ifdef PLUME_SANITIZED
  GTEST_SKIP() << "sanitizers reserve address space that a limit cannot leave room for";
#endif
  const test_support::TChildResult run = test_support::RunInChild([] {
    try {
      return SizeThenDraw();
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  });
  const std::string& seen = run.Output;
  EXPECT_TRUE(run.Exited) << run.Status;
  EXPECT_EQ(seen,
            "sized\n"
            "Out of memory: cannot allocate a raster surface of 32767 x 32767 pixels (4.0 GiB)\n"
            "300 x 200\n");
}

}  // namespace
