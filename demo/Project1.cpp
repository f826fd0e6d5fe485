// The demo program: one window with the chart, its two buttons and the value label.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "demo/Unit1.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowBackend.h"
#include "platform/ui/gtk/GtkBackend.h"

int main(int argc, char** argv) {
  // Messages carry the name the program was started by (plumechart-demo when installed).
  const std::string name =
      argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string("Project1");
  std::string problem;
  std::unique_ptr<TGtkBackend> backend = TGtkBackend::Open(argc, argv, problem);
  if (backend == nullptr) {
    std::fprintf(stderr, "%s: cannot open a display (%s); run it on a desktop or under xvfb-run\n",
                 name.c_str(), problem.c_str());
    return 1;
  }
  InstallWindowBackend(std::move(backend));
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const std::exception& e) {
    Application->ShowException(e);
    Application->DestroyForms();
    return 1;
  }
  return 0;
}
