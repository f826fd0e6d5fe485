// `plumechart view` loads its window code from a module beside the program (or where the
// installation puts it); rendering never loads it. Without a display the module reports
// that; without the module the program names what it looked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/CliRun.h"

namespace {

using cli_test::fs::path;

struct TViewCase {
  const char* Label;
  bool WithModule;
  const char* Message;
};

}  // namespace

TEST(ViewerModule, ViewLoadsTheModuleOrNamesIt) {
#ifndef PLUME_HAVE_VIEWER_MODULE
  GTEST_SKIP() << "built without the viewer";
#else
  const TViewCase cases[] = {
      {"the module beside the program", true, "cannot open a display (DISPLAY is not set)"},
      {"no module anywhere", false, "the viewer module plumechart-view.so is not installed"},
  };
  const path dir = cli_test::TestFolder();
  cli_test::WriteText(dir / "data.csv", "x,y\n1,2\n2,3\n");
  for (const TViewCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // A copy of the program in a folder of its own, with or without the module beside it.
    const path bin = dir / (c.WithModule ? "with" : "without");
    cli_test::fs::create_directories(bin);
    const path program = bin / "plumechart";
    cli_test::fs::copy_file(PLUMECHART_EXE, program);
    if (c.WithModule) cli_test::fs::copy_file(PLUME_VIEWER_MODULE, bin / "plumechart-view.so");
    const std::string command =
        "cd " + cli_test::ShellQuoted(dir.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY " +
        cli_test::ShellQuoted(program.string()) + " view data.csv >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string err = cli_test::ReadText(dir / "err.txt");
    EXPECT_NE(err.find(c.Message), std::string::npos) << err;
  }
#endif
}
