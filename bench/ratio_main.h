// The main of a benchmark program that compares runs: it reads the
// benchmark flags, sets up, runs the selected benchmarks through a
// RatioReporter, prints the program's ratios and tears down.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

#include "bench/ratio_reporter.h"

struct RatioProgram {
  // Runs before any benchmark; false ends the program with 1.
  std::function<bool()> setUp = [] { return true; };
  // Prints the program's ratios once every benchmark has run.
  std::function<void(const RatioReporter &)> printRatios = [](const RatioReporter &) {};
  // Runs after the ratios are printed.
  std::function<void()> tearDown = [] {};
};

// Returns main's exit code: 1 for a flag the benchmark library does not
// know or a failed set-up, else 0.
inline int RunRatioProgram(int argc, char **argv, const RatioProgram &program) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!program.setUp()) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  program.printRatios(reporter);
  program.tearDown();
  benchmark::Shutdown();
  return 0;
}
