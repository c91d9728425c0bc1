// The time-out path of relaunch records: a time-out callback that is under
// way when its record is disposed finishes with the record still alive;
// the disposal waits for it instead of freeing the record under it.
#include <atomic>
#include <chrono>
#include <thread>

#include "exec/queues/relaunch_generations.h"
#include "tests/exec/queues/queues_fixture.h"

namespace {
using RelaunchTimeoutsTest = QueuesTest;

// Waits for the condition; gives up only after a minute, which no run
// that is not deadlocked needs.
template <typename Condition>
bool EventuallyTrue(Condition condition) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

std::atomic<bool> gEntered{false};
std::atomic<bool> gFreed{false};
std::atomic<int32> gKeySeen{0};

// Reads the record after its disposal has begun, as the stop-wait
// routines do (key, occurrence, mutex).
MgErr SlowStopWait(RelaunchRec *record) {
  gEntered = true;
  const bool released = EventuallyTrue([] { return gFreed || RelaunchGenerationDisposalsWaiting() > 0; });
  EXPECT_TRUE(released);
  gKeySeen = record->keyOrStatus;
  return kErrNone;
}

TEST_F(RelaunchTimeoutsTest, DisposalWaitsForATimeOutCallbackUnderWay) {
  constexpr int32 kKey = 0x5A17;
  gEntered = false;
  gFreed = false;
  gKeySeen = 0;
  auto *record = new RelaunchRec{};
  ASSERT_EQ(RelaunchInit(record, nullptr, kKey, 0, SlowStopWait, nullptr), kErrNone);
  // The wait is armed and its occurrence fired on one thread, which runs
  // the callback there.
  std::thread waiting([record] {
    EXPECT_EQ(RelaunchBeginWait(record, nullptr, kKey, 0, nullptr, nullptr), kErrNone);
    RelaunchSetWaiting(record, true);
    EXPECT_EQ(RelaunchArmWait(record, -1), kErrNone);
    EXPECT_EQ(Occur(record->occurrence), kErrNone);
    EXPECT_EQ(ServiceMyOccurrences(), kErrNone);
  });
  ASSERT_TRUE(EventuallyTrue([] { return gEntered.load(); }));
  // Disposed and freed on another thread while the callback runs.
  std::thread disposing([record] {
    EXPECT_EQ(RelaunchDispose(record), kErrNone);
    delete record;
    gFreed = true;
  });
  waiting.join();
  disposing.join();
  EXPECT_EQ(gKeySeen.load(), kKey);
  EXPECT_EQ(RelaunchGenerationDisposalsWaiting(), 0u);
}
}  // namespace
