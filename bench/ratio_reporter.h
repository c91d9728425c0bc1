// A console reporter that also keeps each run's time per iteration, so a
// benchmark program can print how two runs of the same work compare. With
// repetitions a benchmark's time is the median of its repetitions, which
// is also all there is to read when only the aggregates are reported.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      // Aggregates come after the repetitions they sum up, so the median
      // replaces the last repetition's time.
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") perIteration_[run.run_name.str()] = run.GetAdjustedRealTime();
      } else if (run.iterations > 0) {
        perIteration_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints "<label>: <ratio> (goal: at most <goal>)", the time of `run`
  // over the time of `baseline` (without a goal of 0 or less); nothing when
  // either did not run.
  void PrintRatio(const char *label, const std::string &run, const std::string &baseline, double goal) const {
    const auto measured = perIteration_.find(run);
    const auto reference = perIteration_.find(baseline);
    if (measured == perIteration_.end() || reference == perIteration_.end() || reference->second <= 0) return;
    if (goal > 0)
      printf("%s: %.2f (goal: at most %.2f)\n", label, measured->second / reference->second, goal);
    else
      printf("%s: %.2f\n", label, measured->second / reference->second);
  }

 private:
  std::map<std::string, double> perIteration_;
};
