// plumechart: renders charts from data files. See `plumechart --help`.
#include <exception>
#include <iostream>

#include <CLI/CLI.hpp>

#include "cli/CliError.h"
#include "cli/Options.h"
#include "cli/Render.h"

int main(int argc, char** argv) {
  CLI::App app("", "plumechart");
  TRenderOptions options;
  DeclareOptions(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "plumechart: " << e.what() << "\nRun \"plumechart --help\" for usage.\n";
    return ecUsageError;
  }
  try {
    return RunRender(options);
  } catch (const ECliError& e) {
    std::cerr << "plumechart: " << e.what() << "\n";
    if (e.Code() == ecUsageError) std::cerr << "Run \"plumechart render --help\" for usage.\n";
    return e.Code();
  } catch (const std::exception& e) {
    std::cerr << "plumechart: " << e.what() << "\n";
    return ecDataError;
  }
}
