// Writes the inputs of bench/cli_process_timing.py: demo_files DIR JOBS writes DIR/demo.csv
// (the demo's data set) and DIR/jobs.jsonl (JOBS demo charts, each to DIR/out/N.png).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/cli/DemoFiles.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: demo_files DIR JOBS\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const int jobs = std::atoi(argv[2]);
  std::filesystem::create_directories(dir / "out");
  std::ofstream(dir / "demo.csv") << cli_test::DemoCsv();
  std::ofstream lines(dir / "jobs.jsonl");
  for (int i = 1; i <= jobs; ++i) {
    const std::string output = (dir / "out" / (std::to_string(i) + ".png")).string();
    lines << cli_test::DemoJson("\"output\":\"" + output + "\",") << "\n";
  }
  return lines ? 0 : 1;
}
