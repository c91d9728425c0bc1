// A console reporter that also keeps each run's time per iteration, so a
// benchmark program can print how two runs of the same work compare. With
// repetitions, a run's time is the median of its repetitions.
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
      if (run.iterations <= 0) continue;
      if (run.run_type == Run::RT_Iteration) perIteration_[run.benchmark_name()] = run.GetAdjustedRealTime();
      // Aggregates come after the repetitions they sum up.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        perIteration_[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints "<label>: <ratio> (goal: at most <goal>)", the time of `run`
  // over the time of `baseline` (without a goal of 0 or less); nothing when
  // either did not run.
  void PrintRatio(const char *label, const std::string &run, const std::string &baseline, double goal) const {
    PrintPerItemRatio(label, run, 1, baseline, 1, goal);
  }

  // The same for runs whose iterations do different numbers of items: the
  // time per item of `run` over the time per item of `baseline`.
  void PrintPerItemRatio(const char *label, const std::string &run, double runItems, const std::string &baseline,
                         double baselineItems, double goal) const {
    const auto measured = perIteration_.find(run);
    const auto reference = perIteration_.find(baseline);
    if (measured == perIteration_.end() || reference == perIteration_.end() || reference->second <= 0) return;
    const double ratio = (measured->second / runItems) / (reference->second / baselineItems);
    if (goal > 0)
      printf("%s: %.2f (goal: at most %.2f)\n", label, ratio, goal);
    else
      printf("%s: %.2f\n", label, ratio);
  }

 private:
  std::map<std::string, double> perIteration_;
};
