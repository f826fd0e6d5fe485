// Forms loaded on several threads while another thread registers control classes: every load
// finds the classes registered before it started, and none sees a half-changed table.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"

// A type of its own, so that the cast in the test can tell a control made through the registered
// function from any other.
class TThreadProbe : public TWinControl {
 public:
  explicit TThreadProbe(TComponent* Owner) : TWinControl(Owner) {}
};

namespace {

constexpr const char* Description = R"(object Main: TForm
  Width = 200
  Height = 100
  object Probe: TThreadProbe
    Left = 1
  end
  object Info: TLabel
    Caption = 'x'
  end
end
)";

std::unique_ptr<TControl> MakeProbe(TComponent* owner) {
  return std::make_unique<TThreadProbe>(owner);
}

TEST(FormLoaderThreads, RegisteringWhileOtherThreadsLoadForms) {
  // Registered before any thread starts, so even the first load must find the class.
  RegisterControlClass("TThreadProbe", MakeProbe);
  std::atomic<bool> stop{false};
  std::atomic<int> loaded{0};
  std::thread registering([&] {
    for (int i = 0; !stop; ++i) {
      // The remainder limits the extra names to 500; later rounds register existing names again,
      // so the table is both extended and overwritten during loads.
      RegisterControlClass("TExtra" + std::to_string(i % 500), MakeProbe);
      RegisterControlClass("TThreadProbe", MakeProbe);  // replaces itself
    }
  });
  std::vector<std::thread> loaders;
  for (int t = 0; t < 3; ++t)
    loaders.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        TForm form(nullptr);
        TFormBindings bindings;
        ReadForm(form, Description, bindings, "THREADS");
        // Counts a load only if the probe exists and has the right type; three threads of 200
        // loads give 600.
        if (dynamic_cast<TThreadProbe*>(form.FindComponent("Probe")) != nullptr) ++loaded;
      }
    });
  for (std::thread& loader : loaders) loader.join();
  // Set only after all loaders have finished, so registration goes on for as long as forms are
  // being loaded.
  stop = true;
  registering.join();
  EXPECT_EQ(loaded, 600);
}

}  // namespace
