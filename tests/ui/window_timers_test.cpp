// Window timers on the test's clock: the order of firing, starting twice,
// killing (also from another thread), the wrap of the millisecond count,
// the occurrence that runs the check, a table that cannot grow, and the
// negative ids.
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "manager/memory/memory_fault.h"
#include "manager/occurrences/occurrence_internal.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/test_clock.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "zr/occurrences.h"
#include "zr/thread.h"
#include "zr/ui_services.h"
#include "zr/window_ops.h"

namespace {
constexpr uInt32 kStart = 0xFFFFFFF0u;  // 16 ms before the wrap

int32 Ignore(WEventRec *, intptr_t) { return 0; }

class WindowTimersTest : public UiTest {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(OccurInit(), kErrNone);
  }
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_EQ(WTimerInit(), kErrNone);
    a_ = WCreate(kWStyleEventHandler, nullptr, Ignore, nullptr, 0, 0, 0);
    b_ = WCreate(kWStyleEventHandler, nullptr, Ignore, nullptr, 0, 0, 0);
    ASSERT_NE(a_, 0);
    ASSERT_NE(b_, 0);
  }
  void TearDown() override {
    WSetIdleTimerHook(nullptr);
    WTimerTerm();
    UiTest::TearDown();
  }

  // The timer events queued now, as (window, id), in queue order: the id
  // is word 4 of the record (offset 16), where the main event procedure
  // reads it.
  static std::vector<std::pair<WindHandle, int32>> Fired() {
    std::vector<std::pair<WindHandle, int32>> out;
    WEventRec event;
    while (WGetNextEvent(&event)) {
      if (event.kind != kEvtTimer) continue;
      EXPECT_EQ(event.source, kEventSourceEngine);
      EXPECT_EQ(event.stamp, -1);
      out.emplace_back(event.window, event.GetI32(16));
    }
    return out;
  }

  // Fires what is due. The timer thread may get there first and still be
  // firing; a pass of this thread's own that finds no other firing under
  // way means the check, when due, is queued.
  static void FireDue() {
    while (!OccurTimerRearm()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  TestClock clock_{kStart};
  WindHandle a_ = 0, b_ = 0;
};

using Fires = std::vector<std::pair<WindHandle, int32>>;

TEST_F(WindowTimersTest, FireInDueOrderAcrossTheWrap) {
  EXPECT_EQ(WStartTimer(a_, 40, 1), 1);  // due 0x18
  EXPECT_EQ(WStartTimer(a_, 8, 2), 1);   // due 0xFFFFFFF8
  EXPECT_EQ(WStartTimer(b_, 20, 1), 1);  // due 0x04, across the wrap
  EXPECT_EQ(WStartTimer(b_, 20, 2), 1);  // due 0x04 too: fires after the one started before it
  EXPECT_EQ(WStartTimer(a_, 50, 2), 0) << "a window's id is started once";
  struct Row {
    uInt32 now;
    int32 count;
    Fires fires;
  } const rows[] = {
      {0xFFFFFFF7u, 0, {}},
      {0xFFFFFFF8u, 1, {{a_, 2}}},
      {0x00000003u, 0, {}},
      {0x00000004u, 2, {{b_, 1}, {b_, 2}}},
      {0x00000100u, 1, {{a_, 1}}},
      {0x00000200u, 0, {}},
  };
  for (const Row &row : rows) {
    clock_.Set(row.now);
    EXPECT_EQ(WCheckTimers(), row.count) << std::hex << row.now;
    EXPECT_EQ(Fired(), row.fires) << std::hex << row.now;
  }
}

TEST_F(WindowTimersTest, KillingRemovesOneTimerPerCall) {
  ASSERT_EQ(WStartTimer(a_, 10, 1), 1);
  ASSERT_EQ(WStartTimer(a_, 10, 2), 1);
  ASSERT_EQ(WStartTimer(a_, 10, 3), 1);
  ASSERT_EQ(WStartTimer(b_, 10, 1), 1);
  EXPECT_EQ(WKillTimer(a_, 2), 1);
  EXPECT_EQ(WKillTimer(a_, 2), 0);
  EXPECT_EQ(WKillTimer(a_, -1), 1);
  EXPECT_EQ(WKillTimer(a_, -1), 1);
  EXPECT_EQ(WKillTimer(a_, -1), 0);
  EXPECT_EQ(WStartTimer(a_, 0, 4), 1);  // a zero delay is due at once
  clock_.Advance(10);
  EXPECT_EQ(WCheckTimers(), 2);
  EXPECT_EQ(Fired(), (Fires{{a_, 4}, {b_, 1}}));
}

// The check runs as the handler of the timers' occurrence, when the clock
// reaches the earliest due time and the main thread serves its occurrences.
TEST_F(WindowTimersTest, TheOccurrenceRunsTheCheck) {
  ASSERT_EQ(WStartTimer(a_, 30, 7), 1);
  ASSERT_EQ(WStartTimer(b_, 10, 8), 1);
  clock_.Advance(10);
  FireDue();
  ASSERT_EQ(ServiceOccurrences(ThThreadGetIndex(nullptr)), kErrNone);
  EXPECT_EQ(Fired(), (Fires{{b_, 8}}));
  clock_.Advance(20);
  FireDue();
  ASSERT_EQ(ServiceOccurrences(ThThreadGetIndex(nullptr)), kErrNone);
  EXPECT_EQ(Fired(), (Fires{{a_, 7}}));
}

// A kill moves the occurrence to the timer that is now the earliest, and
// the kill of the last timer takes the time back, so that no check runs
// for a table with nothing in it.
TEST_F(WindowTimersTest, KillingMovesOrClearsTheOccurrenceTime) {
  const int32 list = ThThreadGetIndex(nullptr);
  auto fireDue = [list] {  // fires what is due: true when the check is now queued
    FireDue();
    return OccurPendingFor(list) != 0;
  };
  ASSERT_EQ(WStartTimer(a_, 10, 1), 1);
  ASSERT_EQ(WStartTimer(b_, 30, 1), 1);
  ASSERT_EQ(WKillTimer(a_, 1), 1);
  clock_.Advance(10);
  EXPECT_FALSE(fireDue()) << "the killed timer's time is not the occurrence's";
  clock_.Advance(20);
  EXPECT_TRUE(fireDue());
  ASSERT_EQ(ServiceOccurrences(list), kErrNone);
  EXPECT_EQ(Fired(), (Fires{{b_, 1}}));

  ASSERT_EQ(WStartTimer(a_, 10, 2), 1);
  ASSERT_EQ(WKillTimer(a_, 2), 1);
  clock_.Advance(10);
  EXPECT_FALSE(fireDue()) << "the last timer killed, the occurrence has no time";
  ASSERT_EQ(WStartTimer(a_, 5, 3), 1);
  clock_.Advance(5);
  EXPECT_TRUE(fireDue()) << "a timer started after it sets a time again";
  ASSERT_EQ(ServiceOccurrences(list), kErrNone);
  EXPECT_EQ(Fired(), (Fires{{a_, 3}}));
}

// A kill from another engine thread (the deferred updates kill their timer
// from an execution thread) leaves the check on the main thread's list.
TEST_F(WindowTimersTest, AKillFromAnotherThreadLeavesTheCheckOnTheMainThread) {
  struct Kill {
    WindHandle window;
    int32 killed = -1;
    int32 list = -1;
    static int32 Run(void *self) {
      Kill *k = static_cast<Kill *>(self);
      k->list = ThThreadGetIndex(ThThreadGetCurrent());
      k->killed = WKillTimer(k->window, 1);
      return 0;
    }
  } kill{a_};
  ASSERT_EQ(WStartTimer(a_, 10, 1), 1);
  ASSERT_EQ(WStartTimer(b_, 30, 1), 1);
  ThThread *t = nullptr;
  ASSERT_EQ(ThThreadCreate(&t, Kill::Run, &kill), kErrNone);
  ThThreadDestroy(t);  // waits for its end
  ASSERT_EQ(kill.killed, 1);
  const int32 main = ThThreadGetIndex(nullptr);
  ASSERT_NE(kill.list, main);
  clock_.Advance(30);
  FireDue();
  EXPECT_FALSE(OccurPendingFor(kill.list)) << "the check went to the killing thread";
  ASSERT_TRUE(OccurPendingFor(main));
  ASSERT_EQ(ServiceOccurrences(main), kErrNone);
  EXPECT_EQ(Fired(), (Fires{{b_, 1}}));
}

// A table that cannot grow starts nothing, reports it and still answers
// 1: 0 would say that the window runs this timer already.
TEST_F(WindowTimersTest, ATableThatCannotGrowStartsNothing) {
  for (int32 id = 1; id <= 4; ++id) ASSERT_EQ(WStartTimer(a_, 5, id), 1);
  int32 started = -1;
  const std::string log = CaptureDebugOutput([&] {
    MemFaultArm(1);
    started = WStartTimer(a_, 5, 5);
    EXPECT_TRUE(MemFaultDisarm());
  });
  EXPECT_EQ(started, 1);
  EXPECT_NE(log.find("could not grow"), std::string::npos) << log;
  clock_.Advance(5);
  EXPECT_EQ(WCheckTimers(), 4);
  EXPECT_EQ(Fired().size(), 4u);
  EXPECT_EQ(WStartTimer(a_, 5, 5), 1) << "it starts once memory is there";
}

// The table keeps the room it grew to once its timers have fired, so
// starting as many again asks for no memory.
TEST_F(WindowTimersTest, AFiredTableKeepsItsRoom) {
  for (int32 id = 1; id <= 5; ++id) ASSERT_EQ(WStartTimer(a_, 5, id), 1);
  clock_.Advance(5);
  ASSERT_EQ(WCheckTimers(), 5);
  ASSERT_EQ(Fired().size(), 5u);
  const std::string log = CaptureDebugOutput([&] {
    MemFaultArm(1);
    for (int32 id = 1; id <= 5; ++id) EXPECT_EQ(WStartTimer(a_, 5, id), 1);
    EXPECT_FALSE(MemFaultDisarm()) << "a start asked for memory";
  });
  EXPECT_EQ(log.find("could not grow"), std::string::npos) << log;
  clock_.Advance(5);
  EXPECT_EQ(WCheckTimers(), 5);
  EXPECT_EQ(Fired().size(), 5u);
}

// Id -2 runs the idle-timer hook and posts nothing; another negative id is
// reported and dropped.
TEST_F(WindowTimersTest, NegativeIdsRunTheIdleHookOrAreReported) {
  static int hookRuns;
  hookRuns = 0;
  WSetIdleTimerHook([] { ++hookRuns; });
  ASSERT_EQ(WStartTimer(kRootWindow, 1, -2), 1);
  ASSERT_EQ(WStartTimer(kRootWindow, 1, -5), 1);
  clock_.Advance(1);
  int32 fired = 0;
  const std::string log = CaptureDebugOutput([&] { fired = WCheckTimers(); });
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(hookRuns, 1);
  EXPECT_NE(log.find("timerId= -5"), std::string::npos) << log;
  EXPECT_TRUE(Fired().empty());
}
}  // namespace
