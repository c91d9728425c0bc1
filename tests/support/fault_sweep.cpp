#include "tests/support/fault_sweep.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/leak_check.h"
#include "tests/support/live_memory.h"
#include "zr/memory.h"

namespace {
int RecordedFailures() { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); }
}  // namespace

int SweepAllocationFaults(const char *what, const std::function<void(FaultRun &)> &body) {
  // Far more than any operation under test allocates: a sweep that gets
  // here is stuck.
  constexpr int kMaxRuns = 20000;
  FaultRun warmUp(0);
  body(warmUp);
  for (int n = 1; n <= kMaxRuns; ++n) {
    const std::string run = std::string(what) + " with allocation " + std::to_string(n) + " failing";
    SCOPED_TRACE(run);
    const int failuresBefore = RecordedFailures();
    // A leak repeats in every run with the same fault; what another thread
    // makes or frees meanwhile (its first steps after a fixture started it,
    // the exit of one an earlier test stopped) lands in one run only. So a
    // run that leaves more live is made again, as ExpectNoLeak does, and
    // counts as a leak only when every one of its runs did.
    std::string growth;
    bool fired = false;
    for (int attempt = 0; attempt < kLeakCheckRuns; ++attempt) {
      const LiveMemory before = ReadLiveMemory();
      FaultRun faulted(n);
      body(faulted);
      MemFullClear();
      // A run that failed stops the sweep; its failure records hold
      // memory, so its leak reading would mislead.
      if (RecordedFailures() > failuresBefore) return n;
      fired = faulted.Fired();
      growth = LiveMemoryGrowth(before, ReadLiveMemory());
      if (growth.empty()) break;
    }
    if (!growth.empty()) {
      ADD_FAILURE() << run << " leaked:" << growth;
      return n;
    }
    if (!fired) return n - 1;
  }
  ADD_FAILURE() << what << ": still allocating after " << kMaxRuns << " runs";
  return kMaxRuns;
}
