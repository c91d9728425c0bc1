// The main of a benchmark program that compares runs: it reads the
// benchmark flags, sets up, runs the selected benchmarks through a
// RatioReporter, prints the program's ratios and tears down.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <thread>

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
//
// A thread is started and ended before anything runs. The engine's
// process always has threads of its own, but while a process has only
// ever had one, the C library's mutex takes and lets go without atomic
// instructions: a run, the engine's or a reference's, would then lock
// nothing, and run faster or slower as the random order put it before or
// after a benchmark that starts a thread.
inline int RunRatioProgram(int argc, char **argv, const RatioProgram &program) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::thread([] {}).join();
  if (!program.setUp()) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  program.printRatios(reporter);
  program.tearDown();
  benchmark::Shutdown();
  return 0;
}
