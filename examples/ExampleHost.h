#pragma once
// The small host every gallery example runs on: an offscreen chart, drawn by the headless
// window backend, so that the examples need no screen.

#include <cstdint>
#include <memory>
#include <string>

#include "chart/PlumeChart.h"

class TExampleHost {
 public:
  // A chart whose drawing surface is Width x Height pixels.
  TExampleHost(std::int32_t Width, std::int32_t Height);
  ~TExampleHost();
  TExampleHost(const TExampleHost&) = delete;
  TExampleHost& operator=(const TExampleHost&) = delete;

  TPlumeChart& Chart() { return *Chart_; }

  // Saves the chart's picture, to the path given as the program's first argument or else to
  // DefaultName in the current directory, in the format its extension names. Returns the program's
  // exit code: 0 when saved, 1 (with the reason on standard error) when not.
  int Save(int argc, char** argv, const std::string& DefaultName);

 private:
  std::unique_ptr<TPlumeChart> Chart_;
};
