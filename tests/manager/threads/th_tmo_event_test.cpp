// Timed events: waking at the stored time, on a new time, and bad records.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "manager/threads/thread_internal.h"
#include "platform/process/debug_output.h"
#include "tests/support/debug_capture.h"
#include "zr/memory.h"
#include "zr/thread.h"
#include "zr/time.h"

namespace {
class ThTmoEventTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(MemZonesUp() || MemInit() == kErrNone);
    ThInit();
  }
  void SetUp() override { ASSERT_EQ(ThTmoEventCreate(&e_, 0), 0); }
  void TearDown() override { ThTmoEventDestroy(e_); }
  // A thread waiting on the event, seen still waiting 20 ms after it starts.
  std::thread StartWaiter() {
    std::thread waiter([this] {
      ThTmoEventWait(e_);
      woken_ = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woken_);
    return waiter;
  }
  ThTmoEvent *e_ = nullptr;
  std::atomic<bool> woken_{false};
};

// The wait may end up to 1 ms before the time (it sleeps 1 ms short) and,
// on a loaded machine, some time after it.
constexpr int32 kEarly = 2;
constexpr int32 kLateLimit = 5000;

TEST_F(ThTmoEventTest, WakesAtItsTime) {
  const uInt32 target = MilliSecs() + 40;
  ThTmoEventSetTime(e_, target);
  ThTmoEventWait(e_);  // consumes the SetTime signal, then sleeps
  const int32 off = MillisecCmp(MilliSecs(), target);
  EXPECT_GE(off, -kEarly);
  EXPECT_LT(off, kLateLimit);
}

TEST_F(ThTmoEventTest, PastTimeReturnsAtOnce) {
  ThTmoEventSetTime(e_, MilliSecs() - 100);
  const uInt32 start = MilliSecs();
  ThTmoEventWait(e_);
  EXPECT_LT(MillisecCmp(MilliSecs(), start), kLateLimit);
}

// A waiter with no time set sleeps until a time is set, then until it.
TEST_F(ThTmoEventTest, SetTimeWakesWaiterWithoutTime) {
  std::thread waiter = StartWaiter();
  const uInt32 target = MilliSecs() + 30;
  ThTmoEventSetTime(e_, target);
  waiter.join();
  EXPECT_GE(MillisecCmp(MilliSecs(), target), -kEarly);
}

// Moving the time earlier wakes the waiter, which sleeps only until the new
// time.
TEST_F(ThTmoEventTest, EarlierTimeCutsTheSleep) {
  ThTmoEventSetTime(e_, MilliSecs() + 600000);
  std::thread waiter = StartWaiter();
  const uInt32 target = MilliSecs() + 20;
  ThTmoEventSetTime(e_, target);
  waiter.join();
  const int32 off = MillisecCmp(MilliSecs(), target);
  EXPECT_GE(off, -kEarly);
  EXPECT_LT(off, kLateLimit);
}

// Setting the time it already has does not signal.
TEST_F(ThTmoEventTest, SameTimeDoesNotSignal) {
  const uInt32 target = MilliSecs() + 600000;
  ThTmoEventSetTime(e_, target);
  EXPECT_EQ(platform::OsWaitAny(&e_->os, 1, 0, false, nullptr), platform::WaitResult::kSignalled);
  ThTmoEventSetTime(e_, target);
  EXPECT_EQ(platform::OsWaitAny(&e_->os, 1, 0, false, nullptr), platform::WaitResult::kTimeout);
}

// Only a time before the one the waiter sleeps for signals: a later time,
// or none, lets it sleep on (a caret's blink restarted at every key would
// otherwise wake the timer thread twice a key).
TEST_F(ThTmoEventTest, OnlyAnEarlierTimeSignals) {
  const auto signalled = [this] {
    return platform::OsWaitAny(&e_->os, 1, 0, false, nullptr) == platform::WaitResult::kSignalled;
  };
  const uInt32 target = MilliSecs() + 600000;
  ThTmoEventSetTime(e_, target);
  EXPECT_TRUE(signalled()) << "a waiter sleeping with no time";
  e_->sleepTarget = target;  // as a waiter that went to sleep for it
  ThTmoEventSetTime(e_, target + 1000);
  EXPECT_FALSE(signalled()) << "later";
  ThTmoEventSetTime(e_, 0);
  EXPECT_FALSE(signalled()) << "none";
  ThTmoEventSetTime(e_, target - 1000);
  EXPECT_TRUE(signalled()) << "earlier";
}

// A time moved later while the waiter sleeps wakes it at its old time, and
// it sleeps on until the new one rather than returning early. The move
// must reach the event well before the old time, or the waiter rightly
// wakes at the old time: a run where this thread was kept from running
// that long is made again.
TEST_F(ThTmoEventTest, ATimeMovedLaterIsKept) {
  constexpr int32 kOldTimeIn = 200, kMoveMargin = 100, kAttempts = 5;
  for (int32 attempt = 0; attempt < kAttempts; ++attempt) {
    const uInt32 old = MilliSecs() + kOldTimeIn;
    ThTmoEventSetTime(e_, old);
    std::thread waiter([this] { ThTmoEventWait(e_); });
    const auto asleep = [this] {
      std::lock_guard<std::mutex> hold(e_->section);
      return e_->sleepTarget != 0;
    };
    for (int i = 0; i < 100000 && !asleep(); ++i) std::this_thread::yield();
    const uInt32 later = MilliSecs() + 120;
    ThTmoEventSetTime(e_, later);
    const bool movedInTime = MillisecCmp(MilliSecs(), old - kMoveMargin) < 0;
    waiter.join();
    if (!movedInTime) continue;
    const int32 off = MillisecCmp(MilliSecs(), later);
    EXPECT_GE(off, -kEarly);
    EXPECT_LT(off, kLateLimit);
    return;
  }
  ADD_FAILURE() << "the time was never moved within " << kOldTimeIn - kMoveMargin << " ms of setting it";
}

TEST_F(ThTmoEventTest, CreatedSignalledHoldsASignal) {
  ThTmoEvent *e = nullptr;
  ASSERT_EQ(ThTmoEventCreate(&e, 1), 0);
  EXPECT_EQ(e->tag, FourCharTag("Evnt"));
  EXPECT_EQ(e->wakeTime, 0u);
  EXPECT_EQ(platform::OsWaitAny(&e->os, 1, 0, false, nullptr), platform::WaitResult::kSignalled);
  ThTmoEventDestroy(e);
}

TEST_F(ThTmoEventTest, NullIsIgnored) {
  ThTmoEventSetTime(nullptr, 5);
  ThTmoEventDestroy(nullptr);
}

TEST_F(ThTmoEventTest, DestroyWrongTagWarns) {
  ThTmoEvent fake{};
  fake.tag = FourCharTag("Mutx");
  std::string text = CaptureDebugOutput([&] { ThTmoEventDestroy(&fake); });
  EXPECT_NE(text.find("Bad ThTmoEvent in ThTmoEventDestroy()"), std::string::npos) << text;
  EXPECT_EQ(fake.tag, FourCharTag("Mutx"));
}
}  // namespace
