// The thread table: slots and indexes, engine and adopted threads, a full
// table, destroying threads (also those that do not end in time).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "manager/threads/thread_internal.h"
#include "platform/process/debug_output.h"
#include "tests/support/debug_capture.h"
#include "tests/support/leak_check.h"
#include "zr/fpu.h"
#include "zr/memory.h"
#include "zr/thread.h"
#include "zr/time.h"

namespace {
class ThreadTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(MemZonesUp() || MemInit() == kErrNone);
    ThInit();
  }
};

bool Contains(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

TEST_F(ThreadTableTest, MainThreadOwnsSlotZero) {
  if (!ThIsMainThread()) GTEST_SKIP() << "the thread layer was started on another thread";
  ThThread *self = ThThreadGetCurrent();
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->tag, FourCharTag("Thrd"));
  EXPECT_EQ(ThThreadGetIndex(nullptr), 0);
  EXPECT_EQ(ThThreadGetIndex(self), 0);
  EXPECT_TRUE(ThThreadIsRunning(self));
}

TEST_F(ThreadTableTest, ThInitAgainChangesNothing) {
  ThThread *self = ThThreadGetCurrent();
  ThMutex *lock = ThCreationLock();
  ThInit();
  EXPECT_EQ(ThThreadGetCurrent(), self);
  EXPECT_EQ(ThCreationLock(), lock);
}

TEST_F(ThreadTableTest, UnknownThreadHasNoSlot) {
  int32 index = 0;
  ThThread *current = reinterpret_cast<ThThread *>(1);
  Bool32 isMain = true;
  std::string text = CaptureDebugOutput([&] {
    std::thread([&] {
      current = ThThreadGetCurrent();
      isMain = ThIsMainThread();
      index = ThThreadGetIndex(nullptr);
    }).join();
  });
  EXPECT_EQ(current, nullptr);
  EXPECT_FALSE(isMain);
  EXPECT_EQ(index, kThMaxThreads);
  EXPECT_TRUE(Contains(text, "bad ThThread in ThThreadGetIndex()")) << text;
}

struct Seen {
  ThThread *current = nullptr;
  int32 index = -1;
  Bool32 isMain = true;
  uInt16 controlWord = 0;
  std::atomic<bool> done{false};
};

int32 Observe(void *argument) {
  Seen *seen = static_cast<Seen *>(argument);
  seen->current = ThThreadGetCurrent();
  seen->index = ThThreadGetIndex(nullptr);
  seen->isMain = ThIsMainThread();
  __asm__ __volatile__("fnstcw %0" : "=m"(seen->controlWord));
  seen->done = true;
  return 7;
}

TEST_F(ThreadTableTest, EngineThreadRunsWithItsRecord) {
  Seen seen;
  ThThread *t = nullptr;
  ASSERT_EQ(ThThreadCreate(&t, Observe, &seen), 0);
  ASSERT_NE(t, nullptr);
  const int32 index = ThThreadGetIndex(t);
  EXPECT_GT(index, 0);
  EXPECT_LT(index, kThMaxThreads);
  while (!seen.done) std::this_thread::yield();
  while (ThThreadIsRunning(t)) std::this_thread::yield();
  EXPECT_EQ(seen.current, t);
  EXPECT_EQ(seen.index, index);
  EXPECT_FALSE(seen.isMain);
  EXPECT_EQ(t->exitCode, 7);
  ThThreadDestroy(t);
}

// A new thread starts with the engine's control word whatever its creator
// had.
TEST_F(ThreadTableTest, EngineThreadStartsWithEngineControlWord) {
  const uInt16 odd = 0x0C7F;  // round toward zero
  __asm__ __volatile__("fldcw %0" : : "m"(odd));
  Seen seen;
  ThThread *t = nullptr;
  const MgErr err = ThThreadCreate(&t, Observe, &seen);
  FPUReset();
  ASSERT_EQ(err, 0);
  ThThreadDestroy(t);  // waits for the end
  EXPECT_TRUE(seen.done);
  EXPECT_EQ(seen.controlWord, kFPUControlWord);
}

TEST_F(ThreadTableTest, ThreadWithoutProcedureExitsWithZero) {
  ThThread *t = nullptr;
  ASSERT_EQ(ThThreadCreate(&t, nullptr, nullptr), 0);
  while (ThThreadIsRunning(t)) std::this_thread::yield();
  EXPECT_EQ(t->exitCode, 0);
  ThThreadDestroy(t);
}

TEST_F(ThreadTableTest, UserDataRoundTrip) {
  ThThread *self = ThThreadGetCurrent();
  ASSERT_NE(self, nullptr);
  const uintptr_t old2 = ThThreadGetUserData(self, nullptr);
  uintptr_t old1 = 0;
  ThThreadGetUserData(self, &old1);
  EXPECT_EQ(ThThreadSetUserData(self, 11, 22), self);
  uintptr_t w1 = 0;
  EXPECT_EQ(ThThreadGetUserData(self, &w1), 22u);
  EXPECT_EQ(w1, 11u);
  ThThreadSetUserData(self, old1, old2);

  EXPECT_EQ(ThThreadSetUserData(nullptr, 1, 2), nullptr);
  w1 = 5;
  EXPECT_EQ(ThThreadGetUserData(nullptr, &w1), 0u);
  EXPECT_EQ(w1, 0u);
}

TEST_F(ThreadTableTest, AdoptedThreadGetsASlotAndGivesItBack) {
  std::thread([] {
    ThThread *t = nullptr;
    ASSERT_EQ(ThAttachCurrentThread(&t), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, 1);
    EXPECT_EQ(ThThreadGetCurrent(), t);
    const int32 index = ThThreadGetIndex(nullptr);
    EXPECT_GT(index, 0);
    EXPECT_LT(index, kThMaxThreads);
    EXPECT_TRUE(ThThreadIsRunning(t));
    ThThreadDestroy(t);  // by itself: quietly leaves the thread-local record
    EXPECT_EQ(ThThreadGetCurrent(), nullptr);
  }).join();
}

TEST_F(ThreadTableTest, AdoptedThreadDestroyedFromElsewhereIsTraced) {
  ThThread *t = nullptr;
  std::thread([&] { ASSERT_EQ(ThAttachCurrentThread(&t), 0); }).join();
  ASSERT_NE(t, nullptr);
  std::string text = CaptureDebugOutput([&] { ThThreadDestroy(t); });
  EXPECT_TRUE(Contains(text, "WARNING: Destroying PseudoThread from another thread")) << text;
}

TEST_F(ThreadTableTest, DestroyNullOrWrongTag) {
  ThThreadDestroy(nullptr);
  ThThread fake{};
  fake.tag = FourCharTag("Mutx");
  std::string text = CaptureDebugOutput([&] { ThThreadDestroy(&fake); });
  EXPECT_TRUE(Contains(text, "threadp does not have correct verifier in ThThreadDestroy")) << text;
  EXPECT_EQ(fake.tag, FourCharTag("Mutx"));

  text = CaptureDebugOutput([&] { EXPECT_EQ(ThThreadGetIndex(&fake), kThMaxThreads); });
  EXPECT_TRUE(Contains(text, "bad ThThread in ThThreadGetIndex()")) << text;
}

// A record that its slot does not hold is reported, and still freed.
TEST_F(ThreadTableTest, DestroyOfRecordNotInTableWarns) {
  ExpectNoLeak("record not in the table", [&] {
    ThThread *t = reinterpret_cast<ThThread *>(DSNewPClr(sizeof(ThThread)));
    ASSERT_NE(t, nullptr);
    t->tag = FourCharTag("Thrd");
    t->kind = 1;
    t->index = kThMaxThreads + 5;
    std::string text = CaptureDebugOutput([&] { ThThreadDestroy(t); });
    EXPECT_TRUE(Contains(text, "disposing thread out of range")) << text;
  });
}

int32 DestroySelf(void *argument) {
  ThThreadDestroy(ThThreadGetCurrent());
  static_cast<std::atomic<int> *>(argument)->store(1);
  return 0;
}

TEST_F(ThreadTableTest, EngineThreadMayDestroyItself) {
  std::atomic<int> done{0};
  ThThread *t = nullptr;
  ASSERT_EQ(ThThreadCreate(&t, DestroySelf, &done), 0);
  while (!done) std::this_thread::yield();
}

struct Stubborn {
  ThEvent *release = nullptr;
  std::atomic<bool> ended{false};
};

int32 WaitForRelease(void *argument) {
  Stubborn *s = static_cast<Stubborn *>(argument);
  ThEventWait(s->release);
  ThThreadGetCurrent();  // still safe: the record is left to the thread
  s->ended = true;
  return 0;
}

// A thread that does not end in time is left running and traced; its slot
// is free at once and its record lives until the thread ends.
TEST_F(ThreadTableTest, ThreadThatDoesNotEndInTimeIsLeftRunning) {
  Stubborn s;
  ASSERT_EQ(ThEventCreate(&s.release, nullptr, 0), 0);
  ThThread *t = nullptr;
  ASSERT_EQ(ThThreadCreate(&t, WaitForRelease, &s), 0);
  const int32 old = ThSetThreadEndWait(30);
  std::string text = CaptureDebugOutput([&] { ThThreadDestroy(t); });
  ThSetThreadEndWait(old);
  EXPECT_TRUE(Contains(text, "left running")) << text;
  EXPECT_FALSE(s.ended);
  ThEventSignal(s.release);
  while (!s.ended) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ThEventDestroy(s.release);
}

// The table holds 2048 threads, the main one included: one more is refused
// with 2 and a trace, and the slot of a destroyed thread is used again.
struct Crowd {
  ThEvent *gate = nullptr;
  std::atomic<bool> releaseAll{false};
  std::atomic<ThThread *> leaver{nullptr};
};

// Threads made while it lives get small stacks.
class CrowdStacks {
 public:
  CrowdStacks() : engineStack_(ThSetThreadStackSize(64 * 1024)) {}
  ~CrowdStacks() { ThSetThreadStackSize(engineStack_); }

 private:
  size_t engineStack_;
};

int32 WaitAtGate(void *argument) {
  Crowd *c = static_cast<Crowd *>(argument);
  ThEventWait(c->gate);
  if (c->releaseAll)
    ThEventSignal(c->gate);  // pass the gate on to the next waiter
  else
    c->leaver = ThThreadGetCurrent();
  return 0;
}

TEST_F(ThreadTableTest, FullTableIsRefusedAndSlotsAreReused) {
  // The crowd only waits at its gate: small stacks let the whole table fit
  // in a 32-bit address space beside the sanitizer's own memory.
  const CrowdStacks stacks;
  Crowd crowd;
  ASSERT_EQ(ThEventCreate(&crowd.gate, nullptr, 0), 0);
  std::vector<ThThread *> threads;
  MgErr err = 0;
  ThThread *t = nullptr;
  while (threads.size() < size_t(kThMaxThreads)) {
    err = ThThreadCreate(&t, WaitAtGate, &crowd);
    if (err) break;
    threads.push_back(t);
  }
  EXPECT_EQ(err, kErrMemFull);
  EXPECT_EQ(t, nullptr);
  EXPECT_LE(threads.size(), size_t(kThMaxThreads - 1));
  EXPECT_GT(threads.size(), size_t(kThMaxThreads / 2));  // other tests hold few slots

  std::string text = CaptureDebugOutput([&] { err = ThThreadCreate(&t, WaitAtGate, &crowd); });
  EXPECT_EQ(err, kErrMemFull);
  EXPECT_EQ(t, nullptr);
  EXPECT_TRUE(Contains(text, "Thread Array full!!")) << text;

  // An adopted thread is refused the same way.
  std::thread([&] {
    ThThread *adopted = reinterpret_cast<ThThread *>(1);
    EXPECT_EQ(ThAttachCurrentThread(&adopted), kErrMemFull);
    EXPECT_EQ(adopted, nullptr);
  }).join();

  // Let one thread go and destroy it: its slot takes the next thread.
  ThEventSignal(crowd.gate);
  while (!crowd.leaver) std::this_thread::yield();
  ThThread *leaver = crowd.leaver;
  const int32 freed = ThThreadGetIndex(leaver);
  ThThreadDestroy(leaver);
  std::erase(threads, leaver);
  ASSERT_EQ(ThThreadCreate(&t, WaitAtGate, &crowd), 0);
  EXPECT_EQ(ThThreadGetIndex(t), freed);
  threads.push_back(t);

  crowd.releaseAll = true;
  ThEventSignal(crowd.gate);
  for (ThThread *each : threads) ThThreadDestroy(each);
  ThEventDestroy(crowd.gate);
}

TEST_F(ThreadTableTest, ProcessorCountAndLimits) {
  EXPECT_GE(ThGetProcessorCount(), 1);
  ThPriorityLimits limits{};
  ThGetPriorityLimits(&limits);
  EXPECT_EQ(limits.lowest, 1);
  EXPECT_EQ(limits.highest, 3);
  EXPECT_EQ(limits.normal, 1);
}
}  // namespace
