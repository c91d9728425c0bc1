// Execution systems: how thread counts resolve, where each system's work
// runs, the ids EnqPrRunQ accepts, and ConfigExec's view of the counts.
#include <atomic>
#include <cstring>
#include <thread>

#include "tests/exec/exec_fixture.h"
#include "zr/memory.h"
#include "zr/thread.h"

namespace {
using ExecSystemsTest = ExecTest;

// Resolved system of each of the 26 standard systems, read through the
// lookup of priority 0..4 and group 1..5 (system = 1 + 5 (g - 1) + p).
std::vector<int32> Resolved() {
  std::vector<int32> out;
  for (int32 g = 1; g < kESysGroups; ++g)
    for (int32 p = 0; p < kESysPriorities; ++p) out.push_back(ESysLookup(p, g));
  return out;
}

TEST_F(ExecSystemsTest, BackgroundSystemsResolveToTheNormalSystemOfTheirGroupByDefault) {
  Start();
  const std::vector<int32> expected = {2, 2, 3, 4, 5, 7, 7, 8, 9, 10, 12, 12, 13, 14, 15,
                                       17, 17, 18, 19, 20, 22, 22, 23, 24, 25};
  EXPECT_EQ(Resolved(), expected);
  for (int32 s = 1; s < kESysStandard; ++s)
    EXPECT_EQ(ESysThreadCount(s), s % 5 == 1 ? 0 : 4) << "system " << s;
  EXPECT_EQ(ESysLookup(2, -1), 3) << "group -1 reads as the standard group";
  EXPECT_EQ(ESysLookup(1, 0), 0);
}

TEST_F(ExecSystemsTest, TokenZeroSendsEverySystemToTheUserInterfaceSystem) {
  Start("token139=0\n");
  EXPECT_EQ(Resolved(), std::vector<int32>(25, 0));
  for (int32 s = 1; s < kESysStandard; ++s) EXPECT_EQ(ESysPrEQ(s), ESysPrEQ(0));
}

TEST_F(ExecSystemsTest, AGroupWithoutThreadsRunsOnTheStandardNormalSystem) {
  // Instrument I/O (systems 6 to 10) has no threads: each chain ends at its
  // normal system's fallback, system 2; the elements keep their priority
  // lists there.
  Start("token139=-1\ntoken145=0\ntoken146=0\ntoken147=0\ntoken148=0\ntoken149=0\n");
  const std::vector<int32> r = Resolved();
  EXPECT_EQ(std::vector<int32>(r.begin() + 5, r.begin() + 10), (std::vector<int32>{2, 2, 2, 2, 2}));
  EXPECT_EQ(ESysPrEQ(7), ESysPrEQ(2));
  TestDataSpace high(3);
  EnqPrRunQ(9, high.Root());
  EXPECT_EQ(high.Root()->list, 3);
  EXPECT_EQ(RemQUnprotected(ESysPrEQ(2)->main, high.Root()), 1);
  // Absent tokens keep the table's counts under the default count.
  EXPECT_EQ(ESysThreadCount(2), 4);
  EXPECT_EQ(ESysThreadCount(1), 0);
}

TEST_F(ExecSystemsTest, EnqPrRunQTakesStandardAndLentExtraIdsOnly) {
  Start("token139=1\n");
  TestDataSpace ds(1);
  ExecCtx *lent = GetExtraEC(0);
  ASSERT_NE(lent, nullptr);
  const struct {
    int32 id;
    PrEQ *queue;  // where the element lands; null: refused
    const char *what;
  } cases[] = {
      {0, ESysPrEQ(0), "user interface"},
      {7, ESysPrEQ(7), "a standard system"},
      {1, ESysPrEQ(2), "background resolves to normal"},
      {lent->system, lent->preq, "a lent extra system"},
      {int32(0x12480000 | (lent->system & 0xFFFF)) + 1, nullptr, "an extra system not lent"},
      {0x12480000 | 25, nullptr, "low half 25"},
      {0x12480000 | 154, nullptr, "low half 154"},
      {26, nullptr, "26 without the extra tag"},
      {-1, nullptr, "negative"},
  };
  for (const auto &c : cases) {
    EnqPrRunQ(c.id, ds.Root());
    PrEQ *found = nullptr;
    for (PrEQ *q : {ESysPrEQ(0), ESysPrEQ(2), ESysPrEQ(7), lent->preq}) {
      if (q && RemQUnprotected(q->main, ds.Root())) found = q;
    }
    EXPECT_EQ(found, c.queue) << c.what;
  }
  EnqPrRunQ(2, nullptr);  // refused with a warning, no crash
  QE stray{};
  EnqPrRunQ(2, &stray);
  EXPECT_EQ(ESysPrEQ(2)->main->count, 0);
  EXPECT_EQ(ReleaseExtraEC(lent), lent->system & 0xFFFF);
}

TEST_F(ExecSystemsTest, SchedQEPrefersTheRunningContextThenTheDataSpace) {
  Start("token139=1\n");
  TestDataSpace same(3, 0, 0xFF), fixed(1, 0, 4, 12);
  SchedQE(same.Root());  // same as caller: lookup of its priority in the standard group
  EXPECT_EQ(RemQUnprotected(ESysPrEQ(4)->main, same.Root()), 1);
  SchedQE(fixed.Root());  // its own resolved system
  EXPECT_EQ(RemQUnprotected(ESysPrEQ(12)->main, fixed.Root()), 1);
  fixed.Root()->runningCtx = ESysPrEQ(7)->contexts[0];
  SchedQE(fixed.Root());
  EXPECT_EQ(RemQUnprotected(ESysPrEQ(7)->main, fixed.Root()), 1);
}

TEST_F(ExecSystemsTest, NoContextBeforeInitExec) {
  EXPECT_EQ(GetCurrentECtx(), nullptr);
  EXPECT_EQ(GetOrMakeECtx(), nullptr);
  EXPECT_EQ(ExecUIContext(), nullptr);
  Start();
  EXPECT_EQ(GetCurrentECtx(), ExecUIContext());
  EXPECT_EQ(InUIExecSystem(), 1);
  EXPECT_EQ(InExecContext(), 0) << "the main thread runs VI code only inside the idle step";
  EXPECT_EQ(SetInUIExec(1), 0);
  EXPECT_EQ(InExecContext(), 1);
  EXPECT_EQ(SetInUIExec(0), 1);
  EXPECT_EQ(ExecGetYieldMode(), 1);
  EXPECT_EQ(ExecTakeYieldMode(0), 1);
  EXPECT_EQ(ExecGetYieldMode(), 0) << "taken";
  ExecSetYieldMode(1);
  EXPECT_EQ(ExecTakeYieldMode(1), 1);
  EXPECT_EQ(ExecGetYieldMode(), 1) << "kept";
  // Only time-critical or high contexts configured for it, or none, wait
  // by spinning; a target already passed returns at once.
  EXPECT_EQ(HardWaitUntil(GetCurrentECtx(), 100, 50), 0);
  EXPECT_EQ(HardWaitUntil(nullptr, 50, 100), 1);
  FinishExec();
  EXPECT_EQ(GetCurrentECtx(), nullptr);
}

// A thread's context is found again after a context was lent to it and
// taken back, each time from the thread record (its record stays): the
// context found before is not answered once the bindings changed.
TEST_F(ExecSystemsTest, TheContextFoundFollowsTheBindingsOfTheThread) {
  Start("token139=1\n");
  ExecCtx *const ui = ExecUIContext();
  ASSERT_EQ(GetCurrentECtx(), ui);
  std::thread([] {
    ThThread *thread = nullptr;
    ASSERT_EQ(ThAttachCurrentThread(&thread), kErrNone);
    EXPECT_EQ(GetCurrentECtx(), nullptr) << "no context yet";
    for (int32 round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      ExecCtx *lent = AttachExtraEC(thread);
      ASSERT_NE(lent, nullptr);
      EXPECT_EQ(GetCurrentECtx(), lent);
      EXPECT_EQ(GetOrMakeECtx(), lent) << "found, not made again";
      EXPECT_EQ(ReleaseExtraEC(lent), lent->system & 0xFFFF);
      EXPECT_EQ(GetCurrentECtx(), nullptr) << "taken back";
    }
    ThThreadDestroy(thread);
  }).join();
  EXPECT_EQ(GetCurrentECtx(), ui) << "the main thread's own is still its own";
  FinishExec();
  EXPECT_EQ(GetCurrentECtx(), nullptr);
  Start("token139=1\n");
  EXPECT_EQ(GetCurrentECtx(), ExecUIContext()) << "the context of the new start";
}

// The end of execution asks every thread to leave before it waits for the
// first: each wake of a thread asked to stop finds every thread of both
// systems still there, and afterwards none is left.
std::atomic<bool> gFinishing{false};
std::atomic<int32> gWakesWithAllThreads{0}, gWakesWithOneGone{0};

int32 CountWakeOnFinish() {
  if (!gFinishing.load()) return 0;
  bool all = true;
  for (const int32 s : {2, 3})
    for (int32 i = 0; i < ESysPrEQ(s)->threads; ++i) all = all && ESysPrEQ(s)->contexts[i]->thread != nullptr;
  (all ? gWakesWithAllThreads : gWakesWithOneGone).fetch_add(1);
  return 0;
}

TEST_F(ExecSystemsTest, FinishExecAsksEveryThreadToLeaveBeforeItWaitsForOne) {
  Start("token139=4\n");
  ASSERT_EQ(ESysThreadCount(2), 4);
  ASSERT_EQ(ESysThreadCount(3), 4);
  ASSERT_EQ(StartESysThreads(2), kErrNone);
  ASSERT_EQ(StartESysThreads(3), kErrNone);
  for (const int32 s : {2, 3}) {
    ESysPrEQ(s)->wakeHook = CountWakeOnFinish;
    for (int32 i = 0; i < ESysPrEQ(s)->threads; ++i) ASSERT_NE(ESysPrEQ(s)->contexts[i]->thread, nullptr);
  }
  gWakesWithAllThreads.store(0);
  gWakesWithOneGone.store(0);
  gFinishing.store(true);
  FinishExec();
  gFinishing.store(false);
  EXPECT_EQ(gWakesWithAllThreads.load(), 8);
  EXPECT_EQ(gWakesWithOneGone.load(), 0);
  EXPECT_EQ(GetCurrentECtx(), nullptr);
}

TEST_F(ExecSystemsTest, ConfigExecShowsReadsAndWritesTheCounts) {
  UseConfig("token139=-1\ntoken141=2\n");
  UHandle h = DSNewHClr(4);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(ConfigExec(h, 1), kErrNone);  // a short handle grows to 28 words
  ASSERT_EQ(DSGetHandleSize(h), 112);
  int32 *w = reinterpret_cast<int32 *>(*h);
  EXPECT_EQ(w[0], 27);
  EXPECT_EQ(w[1], -2);
  EXPECT_EQ(w[2], 2);
  EXPECT_EQ(w[26], -1);
  EXPECT_EQ(w[27], 4);

  ASSERT_EQ(InitExec(), kErrNone);
  ASSERT_EQ(ConfigExec(h, 0), kErrNone);
  w = reinterpret_cast<int32 *>(*h);
  EXPECT_EQ(w[1], 0) << "background keeps its 0";
  EXPECT_EQ(w[2], 2) << "per system";
  EXPECT_EQ(w[3], 4) << "the default count";
  EXPECT_EQ(w[26], -1);

  // Writing back: per-system keys only while the global count is -1.
  w[5] = 3;
  w[6] = -2;
  ASSERT_EQ(ConfigExec(h, 2), kErrNone);
  int32 v = 0;
  EXPECT_EQ(CfgGetDefaultC(kCfgInt, "token144", &v), kErrNone);
  EXPECT_EQ(v, 3);
  EXPECT_NE(CfgGetDefaultC(kCfgInt, "token145", &v), kErrNone) << "-2 removes the key";
  w = reinterpret_cast<int32 *>(*h);
  w[26] = 2;
  ASSERT_EQ(ConfigExec(h, 2), kErrNone);
  EXPECT_NE(CfgGetDefaultC(kCfgInt, "token144", &v), kErrNone);
  EXPECT_EQ(CfgGetDefaultC(kCfgInt, "token139", &v), kErrNone);
  EXPECT_EQ(v, 2);

  w[0] = 5;
  EXPECT_EQ(ConfigExec(h, 2), kErrArg);
  EXPECT_EQ(ConfigExec(h, 3), kErrArg);
  EXPECT_EQ(ConfigExec(nullptr, 0), kErrArg);
  DSDisposeHandle(h);
}
}  // namespace
