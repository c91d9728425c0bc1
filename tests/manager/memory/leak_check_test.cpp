// The leak check that runs where LeakSanitizer cannot: it must catch a leak
// planted on purpose, and must not count what only the first run keeps.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/support/engine_setup.h"
#include "tests/support/leak_check.h"
#include "zr/memory.h"

namespace {
class LeakCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void TearDown() override {
    for (UHandle h : planted_) DSDisposeHandle(h);
    for (UHandle h : plantedAZ_) AZDisposeHandle(h);
    for (void *p : plantedHeap_) free(p);
  }
  std::vector<UHandle> planted_, plantedAZ_;
  std::vector<void *> plantedHeap_;
};

TEST_F(LeakCheckTest, BalancedBodyPasses) {
  ExpectNoLeak("balanced", [] {
    UHandle ds = DSNewHandle(64);
    UHandle az = AZNewHandle(32);
    void *heap = malloc(100);
    ASSERT_NE(ds, nullptr);
    ASSERT_NE(az, nullptr);
    free(heap);
    AZDisposeHandle(az);
    DSDisposeHandle(ds);
  });
}

// What only the first run keeps (a cache filled once) is not a leak.
TEST_F(LeakCheckTest, FirstRunCachesAreNotLeaks) {
  UHandle cache = nullptr;
  ExpectNoLeak("cache", [&] {
    if (!cache) cache = DSNewHandle(16);
  });
  planted_.push_back(cache);
}

// What is kept once in a later run (a record another thread makes the
// first time it runs, say) is not a leak either: only growth in every run
// is.
TEST_F(LeakCheckTest, OneLaterRunKeepingARecordIsNotALeak) {
  int runs = 0;
  ExpectNoLeak("late record", [&] {
    if (++runs == 2) planted_.push_back(DSNewHandle(16));
  });
  EXPECT_EQ(runs, 3) << "one run more after the run that kept the record";
}

TEST_F(LeakCheckTest, PlantedDataSpaceHandleIsCaught) {
  EXPECT_NONFATAL_FAILURE(ExpectNoLeak("planted", [&] { planted_.push_back(DSNewHandle(8)); }),
                          "data-space handles");
}

TEST_F(LeakCheckTest, PlantedApplicationZoneHandleIsCaught) {
  EXPECT_NONFATAL_FAILURE(ExpectNoLeak("planted", [&] { plantedAZ_.push_back(AZNewHandle(8)); }),
                          "application-zone handles");
}

TEST_F(LeakCheckTest, PlantedHeapBlockIsCaughtWhereTheAllocatorCounts) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only the sanitizer's allocator counts live bytes";
#else
  // The vector's own growth is made in advance, so that only the block
  // itself is new in the second run.
  plantedHeap_.reserve(1 + kLeakCheckRuns);
  EXPECT_NONFATAL_FAILURE(ExpectNoLeak("planted", [&] { plantedHeap_.push_back(malloc(24)); }),
                          "heap bytes");
#endif
}
}  // namespace
