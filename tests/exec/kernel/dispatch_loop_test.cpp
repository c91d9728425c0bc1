// The dispatch loop with clumps written in assembler: the register
// contract, yields forced by the tick hook, results stored into a switched
// element, the user-interface queue run from the main thread's idle step,
// extra contexts lent to a foreign thread, and shutdown.
#include <execinfo.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "tests/exec/exec_fixture.h"
#include "tests/support/live_memory.h"

namespace {
constexpr int32 kBoundMs = 20000;  // generous bound of a wait that must end far sooner

class DispatchLoopTest : public ExecTest {
 protected:
  void TearDown() override {
    gClumpStep = nullptr;
    if (done_) ThEventDestroy(done_);
    ExecTest::TearDown();
  }
  ThEvent *DoneEvent() {
    if (!done_) {
      EXPECT_EQ(ThEventCreate(&done_, nullptr, 0), kErrNone);
    }
    return done_;
  }
  ThEvent *done_ = nullptr;
};

TEST_F(DispatchLoopTest, AClumpIsEnteredWithTheContractRegistersOnAnAlignedStack) {
  Start("token139=0\n");
  TestDataSpace ds(1);
  ExecCtx *ui = ExecUIContext();
  std::memset(gClumpEntry, 0xAB, sizeof gClumpEntry);
  EXPECT_EQ(zr_call_clump(uintptr_t(register_clump), ds.Root(), ds.bytes, ui, 7), 0u);
  EXPECT_EQ(gClumpEntry[0], uInt32(uintptr_t(ds.Root()))) << "EAX: the element";
  EXPECT_EQ(gClumpEntry[1], 0u) << "EBX: 0";
  EXPECT_EQ(gClumpEntry[2], uInt32(uintptr_t(ui))) << "ESI: the context";
  EXPECT_EQ(gClumpEntry[3], 7u) << "EDI: the wait flag";
  EXPECT_EQ(gClumpEntry[4], uInt32(uintptr_t(ds.bytes))) << "EBP: the data space";
  EXPECT_EQ(gClumpEntry[5] % 16, 12u) << "16-byte aligned at the call";

  // Through the loop: the idle step runs it without wait.
  std::memset(gClumpEntry, 0xAB, sizeof gClumpEntry);
  EnqPrRunQ(2, WithCode(ds.Root(), register_clump));
  WBackground(1);
  EXPECT_EQ(gClumpEntry[0], uInt32(uintptr_t(ds.Root())));
  EXPECT_EQ(gClumpEntry[3], 0u) << "the idle step does not wait";
  EXPECT_EQ(ds.Root()->runningCtx, ui);
  EXPECT_EQ(ui->current, nullptr) << "a finished element is no longer current";
}

// Calls the clump through the thunk; its frame must be found by unwinding
// from inside the clump (the thunk's frame description is hand-written).
[[gnu::noinline]] void CallThroughThunk(QE *qe, UPtr ds, ExecCtx *ctx) {
  (void)zr_call_clump(uintptr_t(stepping_clump), qe, ds, ctx, 0);
  asm volatile("" ::: "memory");  // keeps the call from being a tail call
}

TEST_F(DispatchLoopTest, AnUnwinderWalksFromTheClumpThroughTheThunkToItsCaller) {
  Start("token139=0\n");
  TestDataSpace ds(1);
  bool reached = false;
  gClumpStep = [&](QE *, ExecCtx *) -> int32 {
    void *frames[32];
    const int n = backtrace(frames, 32);
    const uintptr_t caller = uintptr_t(&CallThroughThunk);
    for (int i = 0; i < n; ++i) reached |= uintptr_t(frames[i]) > caller && uintptr_t(frames[i]) < caller + 256;
    return 0;
  };
  CallThroughThunk(ds.Root(), ds.bytes, ExecUIContext());
  EXPECT_TRUE(reached);
}

#ifndef NDEBUG
TEST_F(DispatchLoopTest, DebugBuildsStopCodeThatBreaksTheRegisterContract) {
  GTEST_FLAG_SET(death_test_style, "fast");
  Start("token139=0\n");
  TestDataSpace ds(1);
  EXPECT_DEATH((void)zr_call_clump(uintptr_t(clobbering_clump), ds.Root(), ds.bytes, ExecUIContext(), 0), "");
}
#endif

TEST_F(DispatchLoopTest, EqualClumpsAlternateAndAHigherPriorityRunsFirst) {
  Start("token139=1\n");
  TestDataSpace a(1), b(1), c(3);
  std::mutex lock;
  std::string log;
  int32 left = 3;
  gClumpStep = [&](QE *qe, ExecCtx *) -> int32 {
    const char name = qe == a.Root() ? 'A' : qe == b.Root() ? 'B' : 'C';
    std::lock_guard<std::mutex> hold(lock);
    log += name;
    const int32 steps = int32(std::count(log.begin(), log.end(), name));
    ExecTickHook();  // the tick: this clump must yield now
    if (steps < 3) return 1;
    if (--left == 0) ThEventSignal(DoneEvent());
    return 0;
  };
  DoneEvent();
  PrEQ *normal = ESysPrEQ(2);
  EnQ(normal, WithCode(a.Root(), stepping_clump));
  EnQ(normal, WithCode(b.Root(), stepping_clump));
  EnQ(normal, WithCode(c.Root(), stepping_clump));
  ASSERT_EQ(StartESysThreads(2), kErrNone);
  ASSERT_TRUE(ThEventWaitTimed(done_, kBoundMs));
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(log, "CCCABABAB");
}

TEST_F(DispatchLoopTest, ThreadsOfSystemsAboveNormalPriorityTakeTheProcessorWhenWokenOthersWaitTheirTurn) {
  Start("token139=1\n");
  // System 1 + p of the standard group runs priority p; background work
  // resolves to the normal system (2). A thread of the high system keeps
  // the policy it was started with, the process's.
  const struct {
    int32 system;
    int policy;
  } cases[] = {{2, SCHED_BATCH}, {3, sched_getscheduler(0)}};
  ASSERT_EQ(cases[1].policy, SCHED_OTHER) << "the test runs under the default policy";
  std::mutex lock;
  std::map<ExecCtx *, int> policyOf;
  gClumpStep = [&](QE *, ExecCtx *ctx) -> int32 {
    std::lock_guard<std::mutex> hold(lock);
    policyOf[ctx] = sched_getscheduler(0);
    if (policyOf.size() == std::size(cases)) ThEventSignal(DoneEvent());
    return 0;
  };
  DoneEvent();
  std::vector<std::unique_ptr<TestDataSpace>> spaces;
  for (const auto &c : cases) {
    spaces.push_back(std::make_unique<TestDataSpace>(1));
    EnQ(ESysPrEQ(c.system), WithCode(spaces.back()->Root(), stepping_clump));
    ASSERT_EQ(StartESysThreads(c.system), kErrNone);
  }
  ASSERT_TRUE(ThEventWaitTimed(done_, kBoundMs));
  std::lock_guard<std::mutex> hold(lock);
  for (const auto &[ctx, policy] : policyOf) {
    const auto *c =
        std::find_if(std::begin(cases), std::end(cases), [&](const auto &k) { return k.system == ctx->system; });
    ASSERT_NE(c, std::end(cases)) << "ran on system " << ctx->system;
    EXPECT_EQ(policy, c->policy) << "system " << ctx->system;
  }
}

TEST_F(DispatchLoopTest, AResultGoesIntoTheElementTheClumpSwitchedTo) {
  Start("token139=0\n");
  TestDataSpace caller(1), callee(1);
  ExecCtx *ui = ExecUIContext();
  int32 calls = 0;
  gClumpStep = [&](QE *qe, ExecCtx *ctx) -> int32 {
    ++calls;
    if (qe == caller.Root()) {
      ctx->current = callee.Root();  // as a subVI entry hands the thread over
      ExecForceYield();
      return 1;
    }
    return 0;
  };
  EnqPrRunQ(0, WithCode(caller.Root(), stepping_clump));
  callee.Root()->code = 0;
  WBackground(1);
  EXPECT_EQ(callee.Root()->code, uintptr_t(stepping_clump)) << "the resume address went to the switched element";
  EXPECT_EQ(caller.Root()->code, uintptr_t(stepping_clump));
  EXPECT_EQ(calls, 2) << "then the switched element ran to its end";
  EXPECT_EQ(ui->current, nullptr);
}

TEST_F(DispatchLoopTest, WithTokenZeroTheIdleStepRunsEverySystemOnTheMainThread) {
  Start("token139=0\n");
  EXPECT_EQ(StartESysThreads(2), kErrNone);
  StartESysThreadsForVIs(1);
  TestDataSpace spaces[3] = {TestDataSpace(0), TestDataSpace(2), TestDataSpace(4)};
  const int32 systems[3] = {1, 12, 25};
  int32 onMain = 0;
  gClumpStep = [&](QE *, ExecCtx *ctx) -> int32 {
    if (ThIsMainThread() && ctx == ExecUIContext()) ++onMain;
    return 0;
  };
  for (int32 i = 0; i < 3; ++i) EnqPrRunQ(systems[i], WithCode(spaces[i].Root(), stepping_clump));
  EXPECT_EQ(ExecUIContext()->preq->main->count, 3);
  WDoIdleWork(1, 0);  // the main loop's idle step
  EXPECT_EQ(onMain, 3);
  EXPECT_EQ(ExecUIContext()->preq->main->count, 0);
}

TEST_F(DispatchLoopTest, TheIdleStepLeavesWithinItsCountdownWhenAnEventWaits) {
  Start("token139=0\n");
  TestDataSpace first(1), second(1);
  int32 steps = 0;
  gClumpStep = [&](QE *, ExecCtx *) -> int32 {
    ++steps;
    ExecTickHook();    // a tick: the countdown runs down
    ExecForceYield();  // and the clump returns at its yield point
    return steps < 50 ? 1 : 0;
  };
  EnqPrRunQ(0, WithCode(first.Root(), stepping_clump));
  EnqPrRunQ(0, WithCode(second.Root(), stepping_clump));
  WEventRec event{};
  event.kind = 1;
  event.window = kRootWindow;
  ASSERT_EQ(WPostEvent(&event, 1, 1), kErrNone);
  ASSERT_TRUE(WEventAvail());
  WBackground(1);
  EXPECT_LE(steps, 2) << "one or two ticks, then back to the pump";
  EXPECT_GE(steps, 1);
  EXPECT_EQ(ExecUIContext()->current, nullptr);
  EXPECT_EQ(ExecUIContext()->preq->main->count, 2) << "the running element was put back";

  WDispatchPendingEvents();
  ASSERT_FALSE(WEventAvail());
  WBackground(1);
  EXPECT_EQ(steps, 50 + 1) << "without events the step runs until the queue is empty";
  EXPECT_EQ(ExecUIContext()->preq->main->count, 0);
}

TEST_F(DispatchLoopTest, AForeignThreadBorrowsAnExtraContextAndReturnsIt) {
  Start("token139=1\n");
  ExecCtx *borrowed = nullptr;
  int32 idWhileBorrowed = -1;
  bool noneAfter = false;
  std::thread foreign([&] {
    borrowed = GetOrMakeECtx();
    if (!borrowed) return;
    idWhileBorrowed = borrowed->system;
    if (GetOrMakeECtx() != borrowed) return;  // a second call finds the same
    MaybeReleaseExtraEC(1);
    noneAfter = GetCurrentECtx() == nullptr;
  });
  foreign.join();
  ASSERT_NE(borrowed, nullptr);
  EXPECT_EQ(borrowed->group, kESysSameAsCallerGroup);
  EXPECT_EQ(uInt32(idWhileBorrowed) >> 16, 0x1248u);
  EXPECT_TRUE(noneAfter);
  EXPECT_EQ(ESysPrEQ(idWhileBorrowed), nullptr) << "returned: its id maps to no queue";
  EXPECT_EQ(GetExtraEC(0), borrowed) << "back at the head of the free chain";
}

TEST_F(DispatchLoopTest, AnExtraSystemRunsWorkOnItsOwnThreadUntilStopped) {
  Start("token139=1\n");
  const int32 id = StartNewExtraESystem();
  ASSERT_NE(id, -1);
  TestDataSpace ds(1);
  ThThread *ranOn = nullptr;
  gClumpStep = [&](QE *, ExecCtx *) -> int32 {
    ranOn = ThThreadGetCurrent();
    ThEventSignal(DoneEvent());
    return 0;
  };
  DoneEvent();
  EnqPrRunQ(id, WithCode(ds.Root(), stepping_clump));
  ASSERT_TRUE(ThEventWaitTimed(done_, kBoundMs));
  EXPECT_NE(ranOn, ThThreadGetCurrent());
  EXPECT_EQ(StopExtraESystem(id), 0);
  EXPECT_EQ(StopExtraESystem(2), 1) << "a standard system is not stopped";
  EXPECT_EQ(ESysPrEQ(id), nullptr);
}

// Stopping an extra system destroys its thread's record: a context that a
// foreign thread borrowed must not be stopped from another thread, and a
// system asked to stop itself would wait for its own thread to leave.
TEST_F(DispatchLoopTest, StoppingRefusesABorrowedContextAndASystemStoppingItself) {
  Start("token139=1\n");
  ExecCtx *borrowed = nullptr;
  ThThread *borrowerRecord = nullptr;
  bool keptItsContext = false;
  std::mutex m;
  std::condition_variable cv;
  bool borrowedNow = false, checked = false;
  std::thread foreign([&] {
    borrowed = GetOrMakeECtx();
    borrowerRecord = ThThreadGetCurrent();
    {
      std::unique_lock<std::mutex> lock(m);
      borrowedNow = true;
      cv.notify_all();
      cv.wait(lock, [&] { return checked; });
    }
    keptItsContext = borrowed && GetCurrentECtx() == borrowed && ThThreadGetCurrent() == borrowerRecord;
    MaybeReleaseExtraEC(1);
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return borrowedNow; });
  }
  ASSERT_NE(borrowed, nullptr);
  const int32 borrowedId = borrowed->system;
  EXPECT_EQ(StopExtraESystem(borrowedId), 1) << "a borrowed context is refused";
  EXPECT_EQ(ESysPrEQ(borrowedId), borrowed->preq) << "and still maps to its queue";
  EXPECT_EQ(borrowed->thread, borrowerRecord) << "its thread record is the borrower's still";
  {
    std::lock_guard<std::mutex> lock(m);
    checked = true;
    cv.notify_all();
  }
  foreign.join();
  EXPECT_TRUE(keptItsContext);

  const int32 id = StartNewExtraESystem();
  ASSERT_NE(id, -1);
  TestDataSpace ds(1);
  int32 selfStop = -1;
  gClumpStep = [&](QE *, ExecCtx *) -> int32 {
    selfStop = StopExtraESystem(id);
    ThEventSignal(DoneEvent());
    return 0;
  };
  DoneEvent();
  EnqPrRunQ(id, WithCode(ds.Root(), stepping_clump));
  ASSERT_TRUE(ThEventWaitTimed(done_, kBoundMs));
  EXPECT_EQ(selfStop, 1) << "a system does not stop itself";
  EXPECT_EQ(StopExtraESystem(id), 0) << "another thread stops it";
  EXPECT_EQ(StopExtraESystem(id), 1) << "once";
  EXPECT_EQ(ESysPrEQ(id), nullptr);
}

TEST_F(DispatchLoopTest, ExecutionThreadsEnterTheApartmentTheConfigurationAsksFor) {
  for (const char *config : {"token139=1\n", "token139=1\ntoken225=on\n"}) {
    Start(config);
    TestDataSpace ds(1);
    int32 mode = -1, probed = -1;
    gClumpStep = [&](QE *, ExecCtx *ctx) -> int32 {
      mode = ctx->comMode;
      probed = ProbeCOMApartment(ctx);  // entered already: single-threaded answers "already", else "changed mode"
      ThEventSignal(DoneEvent());
      return 0;
    };
    DoneEvent();
    EnqPrRunQ(2, WithCode(ds.Root(), stepping_clump));
    ASSERT_EQ(StartESysThreads(2), kErrNone);
    ASSERT_TRUE(ThEventWaitTimed(done_, kBoundMs));
    const bool multithreaded = std::string(config).find("token225") != std::string::npos;
    EXPECT_EQ(mode, multithreaded ? 2 : 1) << config;
    EXPECT_EQ(probed, multithreaded ? 2 : 3) << config;
    FinishExec();
  }
}

// Threads of the process, as the system lists them.
size_t ProcessThreads() {
  size_t n = 0;
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++n;
  }
  return n;
}

// Joining a thread ends it for the engine, but under the emulator the
// system lists it, and the sanitizer keeps its allocation counts apart, a
// moment longer. The checks below wait, within a bound, for what a thread
// of the round before leaves behind to settle; a real leftover never does.
bool Eventually(const std::function<bool()> &settled) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
  while (!settled()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The number of threads once it has stayed the same for a while.
size_t SettledThreadCount() {
  size_t count = ProcessThreads();
  int steady = 0;
  (void)Eventually([&] {
    const size_t now = ProcessThreads();
    steady = now == count ? steady + 1 : 0;
    count = now;
    return steady >= 20;
  });
  return count;
}

TEST_F(DispatchLoopTest, FinishExecLeavesNoThreadAndNoBlock) {
  // The same round twice: what the first use of a thread slot sets up
  // stays, so the second round is measured.
  LiveMemory before;
  size_t threadsBefore = 0;
  for (int round = 0; round < 2; ++round) {
    threadsBefore = SettledThreadCount();
    before = ReadLiveMemory();
    Start("token139=1\n");
    // A few systems: the sanitizer's 32-bit address space holds few threads.
    for (int32 s : {2, 8, 14}) ASSERT_EQ(StartESysThreads(s), kErrNone);
    ASSERT_NE(StartNewExtraESystem(), -1);
    EXPECT_GT(ProcessThreads(), threadsBefore);
    FinishExec();
  }
  EXPECT_TRUE(Eventually([&] { return ProcessThreads() == threadsBefore; }))
      << ProcessThreads() << " threads, " << threadsBefore << " before";
  EXPECT_TRUE(Eventually([&] { return LiveMemoryGrowth(before, ReadLiveMemory()).empty(); }))
      << LiveMemoryGrowth(before, ReadLiveMemory());
  EXPECT_EQ(ExecUIContext(), nullptr);
}
}  // namespace
