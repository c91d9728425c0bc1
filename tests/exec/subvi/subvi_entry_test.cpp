// SubVI entry and exit through the callee's entry record: the claim, the
// hand-over of the calling thread, the wait list served by priority, the
// three results of VIExit, and the lookup of elements by index. Contexts
// are records of real systems' run queues whose threads are not started,
// so what a routine queues stays on the queue for the test to see.
#include <cstring>
#include <vector>

#include "tests/exec/exec_fixture.h"
#include "tests/exec/subvi/subvi_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/subvi.h"

namespace {
class SubVIEntryTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");
    normal = ESysLookup(1, 1);
    other = ESysLookup(1, 2);
    ASSERT_NE(ESysPrEQ(normal), ESysPrEQ(other));
  }
  int32 normal = 0, other = 0;
};

TEST_F(SubVIEntryTest, AFreeCalleeOfTheSameSystemRunsInTheCallersThread) {
  Callee callee;
  FakeCtx x(normal);
  Caller a(1, &x.ctx);
  a.params[ZR_PTAB_FLAGS / 4] = 0x00810000;  // resumed bit and a high-half option
  EXPECT_EQ(VIEntrance(a.qe, callee.record), 1);
  EXPECT_EQ(x.ctx.current, callee.Entry()) << "the thread switched to the entry element";
  EXPECT_EQ(callee.Entry()->runningCtx, &x.ctx);
  EXPECT_EQ(callee.record->calleeQueue, x.ctx.preq);
  EXPECT_EQ(callee.record->caller, a.qe);
  EXPECT_EQ(a.qe->homeCtx, &x.ctx);
  EXPECT_EQ(callee.Byte(ZR_DS_BUSY), 1);
  EXPECT_EQ(callee.RunCount(), 1);
  EXPECT_EQ(a.params[ZR_PTAB_VI / 4], 0x1234u) << "the caller VI filled in";
  EXPECT_EQ(callee.Byte(ZR_DS_CALLER_FLAGS), 1);
  EXPECT_EQ(callee.Byte(ZR_DS_ATTENTION) & 0x02, 0x02);
  EXPECT_TRUE(TakeAll(x.ctx.preq).empty()) << "no queue operation";

  // No waiter: the callee is free again and the caller goes on here.
  EXPECT_EQ(VIExit(callee.record), uintptr_t(a.qe));
  EXPECT_EQ(x.ctx.current, a.qe);
  EXPECT_EQ(callee.record->caller, nullptr);
  EXPECT_EQ(callee.record->calleeQueue, nullptr);
  EXPECT_EQ(callee.Byte(ZR_DS_BUSY), 0);
  EXPECT_EQ(callee.Entry()->state, 0);
  EXPECT_EQ(callee.RunCount(), 2);
  EXPECT_EQ(a.params[ZR_PTAB_FLAGS / 4] & kCallResumed, 0u);
  EXPECT_TRUE(TakeAll(x.ctx.preq).empty());
}

TEST_F(SubVIEntryTest, ACalleeOfAnotherSystemIsQueuedThereAndTheCallerGoesHomeAfter) {
  Callee callee(2, other);
  FakeCtx x(normal), y(other);
  Caller a(1, &x.ctx);
  EXPECT_EQ(VIEntrance(a.qe, callee.record), 0);
  EXPECT_EQ(callee.Entry()->stage, 3);
  EXPECT_EQ(callee.Entry()->code, kEntryCode);
  EXPECT_EQ(callee.record->calleeQueue, y.ctx.preq);
  EXPECT_EQ(TakeAll(y.ctx.preq), std::vector<QE *>{callee.Entry()});
  EXPECT_TRUE(TakeAll(x.ctx.preq).empty()) << "the caller waits on no queue";

  callee.Entry()->runningCtx = &y.ctx;  // a thread of the other system runs it
  EXPECT_EQ(VIExit(callee.record), 1u);
  EXPECT_EQ(TakeAll(x.ctx.preq), std::vector<QE *>{a.qe}) << "the caller back on its home queue";
  EXPECT_EQ(callee.record->caller, nullptr);
}

TEST_F(SubVIEntryTest, ACallerOfLowerPriorityThanTheCalleeHandsItToTheCalleesSystem) {
  Callee callee;
  DSField<uInt8>(callee.ds.bytes, ZR_DS_PRIORITY) = 3;
  FakeCtx x(normal, 2);
  Caller a(1, &x.ctx);
  EXPECT_EQ(VIEntrance(a.qe, callee.record), 0);
  EXPECT_EQ(TakeAll(ESysPrEQ(ESysLookup(3, 2))), std::vector<QE *>{callee.Entry()}) << "priority 3 of the caller's group";
  callee.Entry()->runningCtx = &x.ctx;
  (void)VIExit(callee.record);
  (void)TakeAll(x.ctx.preq);
}

// Waiters are served highest list first, in arrival order within a list;
// a higher one than the caller takes the thread over (result 0), a lower
// or equal one gets the entry element queued here while the caller goes
// on (result: the caller).
TEST_F(SubVIEntryTest, WaitersAreServedByPriorityAndTheResultSaysWhoKeepsTheThread) {
  Callee callee;
  FakeCtx x(normal);
  Caller a(1, &x.ctx), b1(1, &x.ctx), c(3, &x.ctx), b2(1, &x.ctx);
  ASSERT_EQ(VIEntrance(a.qe, callee.record), 1);
  EXPECT_EQ(VIEntrance(b1.qe, callee.record), 0);
  EXPECT_EQ(VIEntrance(c.qe, callee.record), 0);
  EXPECT_EQ(VIEntrance(b2.qe, callee.record), 0);
  EXPECT_EQ(static_cast<ExecQ *>(callee.record->waitList)->count, 3);
  EXPECT_TRUE(TakeAll(x.ctx.preq).empty()) << "waiters are on no run queue";
  EXPECT_EQ(callee.RunCount(), 1);

  // c is higher than a: the callee runs again here for c, a goes home.
  EXPECT_EQ(VIExit(callee.record), 0u);
  EXPECT_EQ(callee.record->caller, c.qe);
  EXPECT_EQ(x.ctx.current, callee.Entry());
  EXPECT_EQ(callee.Entry()->state, kQEStateServing);
  EXPECT_EQ(TakeAll(x.ctx.preq), std::vector<QE *>{a.qe});

  // b1 is lower than c: c goes on here, the entry element is queued here.
  EXPECT_EQ(VIExit(callee.record), uintptr_t(c.qe));
  EXPECT_EQ(callee.record->caller, b1.qe);
  EXPECT_EQ(x.ctx.current, c.qe);
  EXPECT_EQ(callee.Entry()->code, kEntryCode);
  EXPECT_EQ(TakeAll(x.ctx.preq), std::vector<QE *>{callee.Entry()});

  // b2 is as high as b1.
  EXPECT_EQ(VIExit(callee.record), uintptr_t(b1.qe));
  EXPECT_EQ(callee.record->caller, b2.qe);
  EXPECT_EQ(TakeAll(x.ctx.preq), std::vector<QE *>{callee.Entry()});
  EXPECT_EQ(VIExit(callee.record), uintptr_t(b2.qe));
  EXPECT_EQ(callee.record->caller, nullptr);
  EXPECT_EQ(callee.Byte(ZR_DS_BUSY), 0);
  EXPECT_EQ(callee.RunCount(), 1 + 3 * 2 + 1);
}

TEST_F(SubVIEntryTest, AWaiterOfAnotherHomeGetsTheEntryElementOnItsOwnQueue) {
  Callee callee;
  FakeCtx x(normal), z(other);
  Caller a(1, &x.ctx), w(1, &z.ctx);
  ASSERT_EQ(VIEntrance(a.qe, callee.record), 1);
  ASSERT_EQ(VIEntrance(w.qe, callee.record), 0);
  EXPECT_EQ(VIExit(callee.record), uintptr_t(a.qe));
  EXPECT_EQ(callee.record->calleeQueue, z.ctx.preq);
  EXPECT_EQ(TakeAll(z.ctx.preq), std::vector<QE *>{callee.Entry()});
  EXPECT_TRUE(TakeAll(x.ctx.preq).empty());
  callee.Entry()->runningCtx = &z.ctx;
  EXPECT_EQ(VIExit(callee.record), uintptr_t(w.qe));
}

TEST_F(SubVIEntryTest, CallersBeingResetAreSentHomeAndSkippedAsWaiters) {
  Callee callee;
  FakeCtx x(normal);
  Caller a(1, &x.ctx), r(1, &x.ctx), b(1, &x.ctx), late(1, &x.ctx);
  ASSERT_EQ(VIEntrance(a.qe, callee.record), 1);
  ASSERT_EQ(VIEntrance(r.qe, callee.record), 0);
  ASSERT_EQ(VIEntrance(b.qe, callee.record), 0);
  r.qe->kind = kQEKindResetting;
  r.params[ZR_PTAB_FLAGS / 4] = kCallResumed;
  EXPECT_EQ(VIExit(callee.record), uintptr_t(a.qe));
  EXPECT_EQ(callee.record->caller, b.qe);
  EXPECT_EQ(r.params[ZR_PTAB_FLAGS / 4], 0u);
  EXPECT_EQ(TakeAll(x.ctx.preq), (std::vector<QE *>{r.qe, callee.Entry()}));

  // A caller being reset that enters is sent home at once.
  late.qe->kind = kQEKindResetting;
  EXPECT_EQ(VIEntrance(late.qe, callee.record), 0);
  EXPECT_EQ(TakeAll(x.ctx.preq), std::vector<QE *>{late.qe});
  EXPECT_EQ(callee.record->caller, b.qe);
  (void)VIExit(callee.record);
}

TEST_F(SubVIEntryTest, AnEntryElementBeingResetClearsTheKindOfEveryElement) {
  Callee callee;
  FakeCtx x(normal);
  Caller a(1, &x.ctx);
  ASSERT_EQ(VIEntrance(a.qe, callee.record), 1);
  callee.Entry()->kind = kQEKindResetting;
  EXPECT_EQ(VIExit(callee.record), uintptr_t(a.qe));
  EXPECT_EQ(callee.Entry()->kind, 0);
}

TEST_F(SubVIEntryTest, BadRecordsAndAnExitWithoutCallerAreReported) {
  FakeCtx x(normal);
  Caller a(1, &x.ctx);
  std::string out = CaptureDebugOutput([&] {
    EXPECT_EQ(VIEntrance(a.qe, nullptr), 0);
    EXPECT_EQ(VIExit(nullptr), 1u);
  });
  EXPECT_NE(out.find("NULL or bad VIEntry pointer in VIEntrance"), std::string::npos);
  EXPECT_NE(out.find("NULL or bad VIEntry pointer in VIExit"), std::string::npos);
  Callee callee;
  callee.Entry()->runningCtx = &x.ctx;
  out = CaptureDebugOutput([&] { EXPECT_EQ(VIExit(callee.record), 1u); });
  EXPECT_NE(out.find("why no caller in VIExit"), std::string::npos);
}

TEST_F(SubVIEntryTest, QEFromIdxFindsTheElementsOfADataSpace) {
  TestDataSpace ds(1, 2);
  const struct {
    int32 index;
    QE *expected;
  } cases[] = {{0, nullptr}, {1, ds.Root()}, {2, ds.Entry()}, {3, ds.Element(0)},
               {4, ds.Element(1)}, {5, nullptr}, {-1, nullptr}};
  ds.Entry()->index = 2;
  for (const auto &c : cases) {
    const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(QEFromIdx(ds.bytes, c.index), c.expected) << c.index; });
    EXPECT_EQ(out.find("wacky"), std::string::npos) << c.index;
  }
  ds.Element(1)->index = 9;
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(QEFromIdx(ds.bytes, 4), ds.Element(1)); });
  EXPECT_NE(out.find("wacky qeIndex in QEFromIdx"), std::string::npos);
}

TEST_F(SubVIEntryTest, CondSchedClmpFiresOnTheLastArrival) {
  TestDataSpace ds(1, 2);
  FakeCtx x(normal);
  DSEntryRecord(ds.bytes)->calleeQueue = x.ctx.preq;
  QE *one = ds.Element(0), *three = ds.Element(1);
  one->fireCount = 1;
  three->fireCount = 3;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CondSchedClmp(one, -1, 1, nullptr), 1);
    EXPECT_EQ(one->fireCount, 1) << "a count of 1 is left alone";
    EXPECT_EQ(TakeAll(x.ctx.preq), std::vector<QE *>{one});
  }
  EXPECT_EQ(CondSchedClmp(three, -1, 1, nullptr), 0);
  EXPECT_EQ(CondSchedClmp(three, -1, 1, nullptr), 0);
  EXPECT_TRUE(TakeAll(x.ctx.preq).empty());
  EXPECT_EQ(CondSchedClmp(three, -1, 1, nullptr), 1);
  EXPECT_EQ(TakeAll(x.ctx.preq), std::vector<QE *>{three});

  // A group names the system by the data space's priority.
  three->fireCount = 1;
  EXPECT_EQ(CondSchedClmp(three, 2, 1, nullptr), 1);
  EXPECT_EQ(TakeAll(ESysPrEQ(ESysLookup(1, 2))), std::vector<QE *>{three});

  // Without scheduling the calling thread is handed over.
  QE *current = ds.Root();
  current->runningCtx = &x.ctx;
  x.ctx.current = current;
  EXPECT_EQ(CondSchedClmp(three, -1, 0, current), 1);
  EXPECT_EQ(x.ctx.current, three);
  EXPECT_EQ(three->runningCtx, &x.ctx);
  EXPECT_EQ(CondSchedClmp(three, -1, 0, three), 1);
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(CondSchedClmp(three, -1, 0, nullptr), 1); });
  EXPECT_NE(out.find("NULL thisQE in CondSchedClmp()"), std::string::npos);
  three->fireCount = 0;
  out = CaptureDebugOutput([&] { EXPECT_EQ(CondSchedClmp(three, -1, 1, nullptr), 0); });
  EXPECT_NE(out.find("zero shortCount!! in CondSchedClmp()"), std::string::npos);

  // A per-clump queue array with a hole falls back to the callee queue.
  PrEQ *perClump[4] = {nullptr, nullptr, nullptr, nullptr};
  DSField<PrEQ **>(ds.bytes, ZR_DS_CLUMP_QUEUES) = perClump;
  one->fireCount = 1;
  out = CaptureDebugOutput([&] { EXPECT_EQ(CondSchedClmp(one, -1, 1, nullptr), 1); });
  EXPECT_NE(out.find("Ooops....the base runQ element should be initialized"), std::string::npos);
  EXPECT_EQ(TakeAll(x.ctx.preq), std::vector<QE *>{one});
  perClump[2] = ESysPrEQ(other);
  EXPECT_EQ(CondSchedClmp(one, -1, 1, nullptr), 1);
  EXPECT_EQ(TakeAll(ESysPrEQ(other)), std::vector<QE *>{one});
  DSField<PrEQ **>(ds.bytes, ZR_DS_CLUMP_QUEUES) = nullptr;
}
}  // namespace
