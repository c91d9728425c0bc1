// Allocation-fault sweeps: an operation runs once for each allocation of
// the memory zones it makes, with that allocation failing, until a run
// meets no fault. Each run is checked for leaks like ExpectNoLeak does; the
// operation's own checks (its result, its inputs, its outputs) go in the
// body, which must release whatever the run made.
#pragma once

#include <functional>

#include "manager/memory/memory_fault.h"

// One run of a sweep. Only the operation handed to it is faulted, so the
// run's set-up and checks allocate freely; a body calls it once.
class FaultRun {
 public:
  explicit FaultRun(int n) : n_(n) {}
  template <typename Operation>
  auto operator()(Operation operation) {
    struct Disarm {
      FaultRun *run;
      ~Disarm() { run->fired_ = MemFaultDisarm(); }
    } disarm{this};
    MemFaultArm(n_);
    return operation();
  }
  bool Fired() const { return fired_; }

 private:
  int n_;
  bool fired_ = false;
};

// Runs body once unfaulted (so that one-time caches fill), then with the
// operation's allocation 1, 2, ... failing until a run completes without
// its fault firing. Adds a test failure, naming what and the failing
// allocation, for a run that leaves more live than it found each time it
// is made (kLeakCheckRuns times at the most), and stops at the first run
// that fails. Returns the number of faulted runs: the
// allocations the operation makes.
int SweepAllocationFaults(const char *what, const std::function<void(FaultRun &)> &body);
