#include "tests/support/leak_check.h"

#include <gtest/gtest.h>

#include <string>

void ExpectNoLeak(const char *what, const std::function<void()> &body) {
  body();
  const LiveMemory before = ReadLiveMemory();
  body();
  // One failure names everything that grew, so that a planted leak shows
  // as exactly one failure.
  const std::string growth = LiveMemoryGrowth(before, ReadLiveMemory());
  if (!growth.empty()) ADD_FAILURE() << what << " leaked:" << growth;
}
