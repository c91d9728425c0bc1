/*
 * Sums both zones' allocations and grants test rounds until one after the first leaves nothing or
 * the cap is reached.
 */
#include "tests/support/settling_rounds.h"

#include <gtest/gtest.h>

#include "zr/memory.h"

int64_t ZoneBytes() {
  MemStatRec ds, az;
  EXPECT_EQ(DSMemStats(&ds), kErrNone);
  EXPECT_EQ(AZMemStats(&az), kErrNone);
  return int64_t(ds.totAllocSize) + az.totAllocSize;
}

bool SettlingRounds::Next() {
  if (round_ >= 1 && left_ == 0) return false;
  if (round_ + 1 >= kMostRounds) return false;
  ++round_;
  return true;
}
