// A console reporter that also keeps each run's time per iteration, so a
// benchmark program can print how two runs of the same work compare. With
// repetitions a run's time is the median of its repetitions.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, as the library's own console reporter does
  // by default: written to a file or a pipe, the table and the ratio lines
  // carry no colour codes.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  // Each run is kept under its own name; with repetitions, the median is
  // also kept under the plain run name, so that ratios compare medians.
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians_[run.run_name.str()] = run.GetAdjustedRealTime();
      else if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        perIteration_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints "<label>: <ratio> (goal: at most <goal>)", the time of `run`
  // over the time of `baseline` (without a goal of 0 or less); nothing when
  // either did not run.
  void PrintRatio(const char *label, const std::string &run, const std::string &baseline, double goal) const {
    PrintPerItemRatio(label, run, 1, baseline, 1, goal);
  }

  // The time of `run` over the shortest of the `baselines` that ran,
  // named in the line.
  void PrintRatioToBest(const char *label, const std::string &run, const std::vector<std::string> &baselines,
                        double goal) const {
    const std::string *best = nullptr;
    for (const std::string &b : baselines)
      if (TimeOf(b) > 0 && (!best || TimeOf(b) < TimeOf(*best))) best = &b;
    if (best) PrintRatio((std::string(label) + " (" + best->substr(0, best->find('/')) + ")").c_str(), run, *best, goal);
  }

  // The same for runs that each handle a number of items per iteration:
  // the time per item of `run` over the time per item of `baseline`.
  void PrintPerItemRatio(const char *label, const std::string &run, double runItems, const std::string &baseline,
                         double baselineItems, double goal) const {
    const double measured = TimeOf(run), reference = TimeOf(baseline);
    if (measured <= 0 || reference <= 0) return;
    const double ratio = (measured / runItems) / (reference / baselineItems);
    if (goal > 0)
      printf("%s: %.2f (goal: at most %.2f)\n", label, ratio, goal);
    else
      printf("%s: %.2f\n", label, ratio);
  }

 private:
  // The run's median, or its time when it was not repeated; 0 when it did
  // not run.
  double TimeOf(const std::string &name) const {
    const auto median = medians_.find(name);
    if (median != medians_.end()) return median->second;
    const auto single = perIteration_.find(name);
    return single != perIteration_.end() ? single->second : 0;
  }

  std::map<std::string, double> perIteration_;
  std::map<std::string, double> medians_;
};
