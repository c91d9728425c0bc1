// The millisecond clock, ThSleepUntil and ThYield off the main thread.
#include <gtest/gtest.h>

#include <thread>

#include "zr/memory.h"
#include "zr/thread.h"
#include "zr/time.h"

namespace {
// Checks the wrapping millisecond clock and the sleep built on it. MillisecCmp gives the signed
// distance between two times, and the other tests judge elapsed time with it, so a wrap between
// two readings does not upset them. The upper limits are wide because a loaded machine may wake a
// thread late.
class ThreadSleepTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(MemZonesUp() || MemInit() == kErrNone);
    ThInit();
  }
};

TEST(MillisecCmpTest, SignedDifferenceAcrossTheWrap) {
  EXPECT_EQ(MillisecCmp(10, 3), 7);
  EXPECT_EQ(MillisecCmp(3, 10), -7);
  EXPECT_EQ(MillisecCmp(5, 0xFFFFFFFBu), 10);   // 5 comes after the wrap
  EXPECT_EQ(MillisecCmp(0xFFFFFFFBu, 5), -10);
  EXPECT_EQ(MillisecCmp(0x80000000u, 0x7FFFFFFFu), 1);
  EXPECT_EQ(MillisecCmp(42, 42), 0);
}

TEST(MilliSecsTest, NeverGoesBackAndCountsMilliseconds) {
  const uInt32 a = MilliSecs();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const uInt32 b = MilliSecs();
  EXPECT_GE(MillisecCmp(b, a), 19);
  EXPECT_LT(MillisecCmp(b, a), 10000);
}

// Guards against sleeping for a "negative" (huge unsigned) difference.
TEST_F(ThreadSleepTest, PastTargetReturnsNowAtOnce) {
  const uInt32 now = MilliSecs();
  const uInt32 before = MilliSecs();
  EXPECT_EQ(ThSleepUntil(now - 5, now), now);
  EXPECT_EQ(ThSleepUntil(now, now), now);
  // Signed, the target lies 32 ms in the past (0xFFFFFFF0 - 0x10 = -32); taken as unsigned, the
  // same difference would be a sleep of about 49 days.
  EXPECT_EQ(ThSleepUntil(0xFFFFFFF0u, 0x10u), 0x10u);  // target before the wrap
  EXPECT_LT(MillisecCmp(MilliSecs(), before), 1000);
}

TEST_F(ThreadSleepTest, FutureTargetSleepsUntilJustBefore) {
  const uInt32 now = MilliSecs();
  const uInt32 woke = ThSleepUntil(now + 30, now);
  // Two under the 30 asked for, since the sleep ends a little before its target.
  EXPECT_GE(MillisecCmp(woke, now), 28);
  EXPECT_LT(MillisecCmp(woke, now), 10000);
}

TEST_F(ThreadSleepTest, YieldOffMainThreadReturns) {
  std::thread([] {
    ThYield(0);
    ThYield(1);
  }).join();
}
}  // namespace
