// Shared set-up of the memory tests: the zones are started once for the
// whole test program, and death tests fork without exec.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "zr/memory.h"

class MemoryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(MemZonesUp() || MemInit() == kErrNone);
  }
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

// Fills n bytes with a pattern that depends on the seed.
inline void FillPattern(UPtr p, int32 n, int seed) {
  for (int32 i = 0; i < n; ++i) p[i] = uInt8(seed + i * 7);
}
inline bool HasPattern(const uInt8 *p, int32 n, int seed) {
  for (int32 i = 0; i < n; ++i)
    if (p[i] != uInt8(seed + i * 7)) return false;
  return true;
}

// The handles count single allocations of 4 bytes would give next; the
// free chain is left as it was.
inline std::vector<UHandle> NextSingleHandles(size_t count) {
  std::vector<UHandle> handles;
  for (size_t i = 0; i < count; ++i) handles.push_back(DSNewHandle(4));
  for (size_t i = count; i-- > 0;) EXPECT_EQ(DSDisposeHandle(handles[i]), kErrNone);
  return handles;
}

// The DS zone's statistics counters as they stand.
inline MemCounters DSCountersNow() {
  MemCounters c;
  DSGetCounters(&c);
  return c;
}
