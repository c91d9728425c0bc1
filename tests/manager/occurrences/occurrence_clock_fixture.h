// Occurrence tests under a millisecond clock that the test drives, set
// 256 ms before the wrap of the 32-bit count for each test.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "manager/occurrences/occurrence_internal.h"
#include "manager/time_format/time_format_internal.h"
#include "tests/manager/occurrences/occurrence_fixture.h"

class OccurrenceClockTest : public OccurrenceTest {
 protected:
  static inline std::atomic<uInt32> now_{0};
  static uInt32 TestClock() { return now_.load(); }

  void SetUp() override {
    now_ = kStart;
    MilliSecsSetSource(TestClock);
  }
  void TearDown() override {
    OccurrenceTest::TearDown();
    MilliSecsSetSource(nullptr);
  }
  // Moves the clock and lets what is due happen. The timer thread may get
  // there first and still be firing; a pass of this thread's own that finds
  // no other firing under way means every due handler has been queued on
  // this thread's list.
  void AdvanceTo(uInt32 now) {
    now_ = now;
    while (!OccurTimerRearm()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ServiceOccurrences(MyList()), kErrNone);
  }

  static constexpr uInt32 kStart = 0xFFFFFF00u;  // 256 ms before the wrap
};
