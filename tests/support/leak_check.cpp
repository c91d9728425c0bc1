#include "tests/support/leak_check.h"

#include <gtest/gtest.h>

#include <string>

void ExpectNoLeak(const char *what, const std::function<void()> &body) {
  body();
  std::string growth;
  for (int run = 0; run < kLeakCheckRuns; ++run) {
    const LiveMemory before = ReadLiveMemory();
    body();
    growth = LiveMemoryGrowth(before, ReadLiveMemory());
    if (growth.empty()) return;
  }
  // One failure names everything that grew in the last run, so that a
  // planted leak shows as exactly one failure.
  ADD_FAILURE() << what << " leaked:" << growth;
}
