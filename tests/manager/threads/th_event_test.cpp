// Thread events: the lock-bit state, waking waiters, spinning and timed
// waits and the main thread's extra wake-ups, and bad records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "manager/threads/thread_internal.h"
#include "platform/process/debug_output.h"
#include "platform/threads/message_sources.h"
#include "platform/threads/os_thread.h"
#include "platform/window/window.h"
#include "tests/support/debug_capture.h"
#include "ui/ui_internal.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/thread.h"
#include "zr/time.h"

namespace {
class ThEventTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(MemZonesUp() || MemInit() == kErrNone);
    ThInit();
  }
  void TearDown() override {
    if (e_) ThEventDestroy(e_);
  }
  ThEvent *Make(int32 free) {
    EXPECT_EQ(ThEventCreate(&e_, nullptr, free), 0);
    return e_;
  }
  ThEvent *e_ = nullptr;
};

// Runs a timed wait on a thread other than the main one, where only the
// event itself can end it.
Bool32 WaitTimedOffMain(ThEvent *e, int32 ms) {
  Bool32 result = 0;
  std::thread([&] { result = ThEventWaitTimed(e, ms); }).join();
  return result;
}

TEST_F(ThEventTest, CreatedFreeIsTakenExactlyOnce) {
  ThEvent *e = Make(1);
  EXPECT_EQ(e->tag, FourCharTag("Evnt"));
  EXPECT_EQ(e->lock & 1, 0);
  EXPECT_TRUE(WaitTimedOffMain(e, 0));
  EXPECT_EQ(e->lock & 1, 1);
  EXPECT_FALSE(WaitTimedOffMain(e, 0));
}

TEST_F(ThEventTest, CreatedTakenTimesOutWithZero) {
  ThEvent *e = Make(0);
  EXPECT_EQ(e->lock & 1, 1);
  const uInt32 start = MilliSecs();
  EXPECT_FALSE(WaitTimedOffMain(e, 30));
  EXPECT_GE(MillisecCmp(MilliSecs(), start), 29);
  EXPECT_EQ(e->waiters, 0);
}

// Without waiters a signal only clears the bit; the next wait takes it.
TEST_F(ThEventTest, SignalWithoutWaiterIsKeptForNextWait) {
  ThEvent *e = Make(0);
  EXPECT_FALSE(ThEventSignal(e));
  EXPECT_FALSE(ThEventSignal(e));  // two signals count as one
  EXPECT_TRUE(WaitTimedOffMain(e, 0));
  EXPECT_FALSE(WaitTimedOffMain(e, 0));
}

TEST_F(ThEventTest, TimedWaitReturnsOneWhenSignalled) {
  ThEvent *e = Make(0);
  std::atomic<Bool32> result{0};
  std::thread waiter([&] { result = ThEventWaitTimed(e, 20000); });
  while (__atomic_load_n(&e->waiters, __ATOMIC_SEQ_CST) == 0) std::this_thread::yield();
  const uInt32 start = MilliSecs();
  ThEventSignal(e);
  waiter.join();
  EXPECT_TRUE(result);
  EXPECT_LT(MillisecCmp(MilliSecs(), start), 10000);
  EXPECT_EQ(e->lock & 1, 1);  // the waiter took it
}

TEST_F(ThEventTest, WaitBlocksUntilSignal) {
  ThEvent *e = Make(0);
  std::atomic<bool> passed{false};
  std::thread waiter([&] {
    ThEventWait(e);
    passed = true;
  });
  while (__atomic_load_n(&e->waiters, __ATOMIC_SEQ_CST) == 0) std::this_thread::yield();
  EXPECT_FALSE(passed);
  EXPECT_TRUE(ThEventSignal(e));  // a waiter counted: the OS event is set
  waiter.join();
  EXPECT_TRUE(passed);
  EXPECT_EQ(e->waiters, 0);
}

// Each signal lets exactly one of several waiters through.
TEST_F(ThEventTest, EachSignalReleasesOneWaiter) {
  constexpr int kWaiters = 4;
  ThEvent *e = Make(0);
  std::atomic<int> through{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i)
    waiters.emplace_back([&] {
      ThEventWait(e);
      ++through;
    });
  while (__atomic_load_n(&e->waiters, __ATOMIC_SEQ_CST) < kWaiters) std::this_thread::yield();
  for (int i = 1; i <= kWaiters; ++i) {
    ThEventSignal(e);
    while (through.load() < i) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(through.load(), i);
  }
  for (auto &w : waiters) w.join();
}

// A spinning wait counts itself a waiter from the start: the signal that
// finds it spinning is one that released a waiter, and the spin takes it.
// The OS signal this leaves set must not let the next wait through before
// its own signal.
TEST_F(ThEventTest, SpinningWaitTakesTheSignalThatComesWhileItSpins) {
  ThEvent *e = Make(0);
  constexpr int32 kLongSpinNs = 1'000'000'000;
  std::atomic<int> spun{-1};
  std::thread spinner([&] { spun = ThEventWaitSpinning(e, kLongSpinNs) ? 1 : 0; });
  while (__atomic_load_n(&e->waiters, __ATOMIC_SEQ_CST) == 0) std::this_thread::yield();
  EXPECT_TRUE(ThEventSignal(e));
  spinner.join();
  EXPECT_EQ(spun.load(), 1);
  EXPECT_EQ(e->waiters, 0);
  EXPECT_EQ(e->lock & 1, 1);

  std::atomic<bool> passed{false};
  std::thread sleeper([&] {
    ThEventWait(e);
    passed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(passed) << "a wait passed on the OS signal left by the spin";
  EXPECT_TRUE(ThEventSignal(e));
  sleeper.join();
  EXPECT_TRUE(passed);
}

// A signal that came before the wait is taken by the spin at once; a
// spin that sees none sleeps until the signal, and says it slept.
TEST_F(ThEventTest, SpinningWaitSleepsWhenNoSignalComesInTime) {
  ThEvent *e = Make(0);
  EXPECT_FALSE(ThEventSignal(e));
  EXPECT_TRUE(ThEventWaitSpinning(e, 0));

  std::atomic<int> spun{-1};
  std::thread waiter([&] { spun = ThEventWaitSpinning(e, 1000) ? 1 : 0; });
  while (__atomic_load_n(&e->waiters, __ATOMIC_SEQ_CST) == 0) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(spun.load(), -1) << "the wait ended without a signal";
  EXPECT_TRUE(ThEventSignal(e));
  waiter.join();
  EXPECT_EQ(spun.load(), 0);
  EXPECT_EQ(e->waiters, 0);
}

// On the main thread the main loop's wake event ends a wait, with 0.
TEST_F(ThEventTest, MainThreadWaitEndsOnWakeEvent) {
  if (!ThIsMainThread()) GTEST_SKIP() << "the thread layer was started on another thread";
  ASSERT_EQ(WWakeInit(), 0);
  ThEvent *wake = WGetWakeEvent();
  ASSERT_NE(wake, nullptr);
  while (ThEventWaitTimed(wake, 0)) {
  }  // drain an outstanding wake
  ThEvent *e = Make(0);
  std::thread waker([wake] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ThEventSignal(wake);
  });
  const uInt32 start = MilliSecs();
  EXPECT_FALSE(ThEventWaitTimed(e, 20000));
  EXPECT_LT(MillisecCmp(MilliSecs(), start), 10000);
  waker.join();
  EXPECT_EQ(wake->lock & 1, 1);  // the wake was consumed
  EXPECT_EQ(e->lock & 1, 1);
}

// A message for the main thread ends its wait, with 0: a source that the
// main thread registered is ready. A ready source of another thread does
// not end it.
TEST_F(ThEventTest, MainThreadWaitEndsOnMessage) {
  if (!ThIsMainThread()) GTEST_SKIP() << "the thread layer was started on another thread";
  ASSERT_EQ(WWakeInit(), 0);
  while (ThEventWaitTimed(WGetWakeEvent(), 0)) {
  }  // drain an outstanding wake
  ThEvent *e = Make(0);
  int others[2];
  ASSERT_EQ(pipe(others), 0);
  std::thread([fd = others[0]] { ASSERT_TRUE(platform::AddMessageSource(fd, [](int, void *) {}, nullptr)); }).join();
  ASSERT_EQ(write(others[1], "m", 1), 1);
  const uInt32 before = MilliSecs();
  EXPECT_FALSE(ThEventWaitTimed(e, 50));
  EXPECT_GE(MillisecCmp(MilliSecs(), before), 49);
  platform::RemoveMessageSource(others[0]);
  close(others[0]);
  close(others[1]);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_TRUE(platform::AddMessageSource(fds[0], [](int, void *) {}, nullptr));
  std::thread sender([fd = fds[1]] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(write(fd, "m", 1), 1);
  });
  const uInt32 start = MilliSecs();
  EXPECT_FALSE(ThEventWaitTimed(e, 20000));
  EXPECT_LT(MillisecCmp(MilliSecs(), start), 10000);
  sender.join();
  platform::RemoveMessageSource(fds[0]);
  close(fds[0]);
  close(fds[1]);
}

// Off the main thread neither the wake event nor messages matter.
TEST_F(ThEventTest, OtherThreadIgnoresWakeEvent) {
  ASSERT_EQ(WWakeInit(), 0);
  ThEvent *wake = WGetWakeEvent();
  ThEvent *e = Make(0);
  ThEventSignal(wake);
  EXPECT_FALSE(WaitTimedOffMain(e, 20));
  EXPECT_TRUE(WaitTimedOffMain(wake, 0));  // the wake is still there
}

// The lone wait on the main thread, with a message and a wake pending
// that would end a ThEventWaitTimed at once: it ends only when the event is
// taken or its time runs out, and leaves the message and the wake alone.
TEST_F(ThEventTest, MainThreadLoneWaitIgnoresPendingMessageAndWake) {
  if (!ThIsMainThread()) GTEST_SKIP() << "the thread layer was started on another thread";
  ASSERT_EQ(WWakeInit(), 0);
  ThEvent *wake = WGetWakeEvent();
  platform::GetQueueStatus(0);
  ASSERT_TRUE(platform::PostThreadMessage(platform::OsThreadId(), platform::WM_USER, 0, 0));
  ThEventSignal(wake);
  ThEvent *e = Make(0);
  EXPECT_FALSE(ThEventWaitTimed(e, 20000)) << "the pending message or wake did not end the ordinary wait";
  ThEventSignal(wake);

  std::thread signaller([e] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ThEventSignal(e);
  });
  EXPECT_TRUE(ThEventWaitTimedAlone(e, 20000)) << "the lone wait ended before the event was signalled";
  signaller.join();
  const uInt32 before = MilliSecs();
  EXPECT_FALSE(ThEventWaitTimedAlone(e, 50));
  EXPECT_GE(MillisecCmp(MilliSecs(), before), 49);
  EXPECT_EQ(e->waiters, 0);

  EXPECT_TRUE(ThEventWaitTimed(wake, 0)) << "the lone wait took the main loop's wake";
  platform::MSG msg;
  EXPECT_TRUE(platform::PeekMessage(&msg, 0, 0, 0, platform::PM_REMOVE)) << "the lone wait took the message";
  while (platform::PeekMessage(&msg, 0, 0, 0, platform::PM_REMOVE)) {
  }
}

TEST_F(ThEventTest, PumpingWaitReturnsWhenTaken) {
  ThEvent *e = Make(0);
  std::atomic<Bool32> result{0};
  std::thread waiter([&] { result = ThEventWaitPumping(e, 1); });
  while (__atomic_load_n(&e->waiters, __ATOMIC_SEQ_CST) == 0) std::this_thread::yield();
  ThEventSignal(e);
  waiter.join();
  EXPECT_TRUE(result);
}

TEST_F(ThEventTest, DestroyNullWarns) {
  std::string text = CaptureDebugOutput([] { ThEventDestroy(nullptr); });
  EXPECT_NE(text.find("Bad ThEvent in ThEventDestroy()"), std::string::npos) << text;
}

TEST_F(ThEventTest, DestroyWrongTagDoesNothing) {
  ThEvent fake{};
  fake.tag = FourCharTag("Mutx");
  ThEventDestroy(&fake);
  EXPECT_EQ(fake.tag, FourCharTag("Mutx"));
}

// A wrong tag in a wait or a signal is fatal: the process ends with 1.
TEST_F(ThEventTest, WrongTagInWaitOrSignalAborts) {
  GTEST_FLAG_SET(death_test_style, "fast");
  static ThEvent fake{};
  fake.tag = FourCharTag("Thrd");
  EXPECT_EXIT(ThEventWait(&fake), ::testing::ExitedWithCode(1), "Bad ThEvent");
  EXPECT_EXIT(ThEventSignal(&fake), ::testing::ExitedWithCode(1), "Bad ThEvent");
  EXPECT_EXIT(ThEventWaitTimed(&fake, 0), ::testing::ExitedWithCode(1), "Bad ThEvent");
  EXPECT_EXIT(ThEventWaitPumping(&fake, 0), ::testing::ExitedWithCode(1), "Bad ThEvent");
  EXPECT_EXIT(ThEventWaitTimedAlone(&fake, 0), ::testing::ExitedWithCode(1), "Bad ThEvent");
  EXPECT_EXIT(ThEventWaitSpinning(&fake, 0), ::testing::ExitedWithCode(1), "Bad ThEvent");
}
}  // namespace
