/*
 * Owns one offscreen chart for an example to fill, then saves it and turns a std::exception from
 * saving into exit code 1.
 */
#include "examples/ExampleHost.h"

#include <cstdio>
#include <exception>

TExampleHost::TExampleHost(std::int32_t Width, std::int32_t Height)
    : Chart_(TPlumeChart::CreateOffscreen(Width, Height)) {}

TExampleHost::~TExampleHost() = default;

int TExampleHost::Save(int argc, char** argv, const std::string& DefaultName) {
  const std::string path = argc > 1 ? argv[1] : DefaultName;
  try {
    Chart_->SaveToFile(path);  // PNG at the client size: the picture the window shows
  } catch (const std::exception& e) {
    // With argc 0 there is no program name to print.
    std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "example", e.what());
    return 1;
  }
  return 0;
}
