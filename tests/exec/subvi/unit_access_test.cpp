// Unit access records: the holder and its waiters, the hop to the unit's
// execution system and back, cancelling, and the record's life.
#include <cstring>
#include <vector>

#include "tests/exec/exec_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/fault_sweep.h"
#include "zr/memory.h"
#include "zr/unit_access.h"

namespace {
// Takes every element off a run queue, in the order it would run them.
std::vector<QE *> TakeAll(int32 system) {
  PrEQ *preq = ESysPrEQ(system);
  std::vector<QE *> out;
  ThMutexLock lock(preq->lock);
  while (QE *qe = DeqUnprotected(preq->main)) out.push_back(qe);
  return out;
}

// A context of a system (the record alone; no thread runs it).
struct FakeCtx {
  ExecCtx ctx = {};
  explicit FakeCtx(int32 system) {
    ctx.tag = kTagECTX;
    ctx.system = system;
    ctx.preq = ESysPrEQ(system);
  }
};

class UnitAccessTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");
    normal = ESysLookup(1, 1);
    ASSERT_NE(ESysPrEQ(normal), nullptr);
  }
  // An element of a data space of priority p running on ctx.
  QE *Element(TestDataSpace &ds, ExecCtx *ctx) {
    QE *qe = ds.Root();
    qe->runningCtx = ctx;
    qe->homeCtx = ctx;
    return qe;
  }
  int32 normal = 0;
};

TEST_F(UnitAccessTest, TheSecondAcquirerWaitsAndTheReleaseHandsTheUnitOn) {
  UnitAccessRec *unit = NewUnitAccessDefault(kUnitNoGroup);
  ASSERT_NE(unit, nullptr);
  FakeCtx here(normal);
  TestDataSpace a(1), b(1), c(3);
  QE *qa = Element(a, &here.ctx), *qb = Element(b, &here.ctx), *qc = Element(c, &here.ctx);
  EXPECT_EQ(UnitAccess(unit, qa, kUnitAcquire), kUnitHeld);
  EXPECT_EQ(UnitAccess(unit, qa, kUnitAcquire), kUnitHeld) << "a holder asking again";
  EXPECT_EQ(UnitAccess(unit, qb, kUnitAcquire), kUnitGiveUp);
  EXPECT_EQ(UnitAccess(unit, qc, kUnitAcquire), kUnitGiveUp);
  EXPECT_EQ(unit->holder, qa);
  EXPECT_EQ(unit->waitList->count, 2);
  EXPECT_TRUE(TakeAll(normal).empty()) << "waiters are on no run queue";

  // The higher-priority waiter is served first and enqueued where it ran.
  EXPECT_EQ(UnitAccess(unit, qa, kUnitRelease), kUnitDone);
  EXPECT_EQ(unit->holder, qc);
  EXPECT_EQ(TakeAll(normal), std::vector<QE *>{qc});
  EXPECT_EQ(UnitAccess(unit, qc, kUnitRelease), kUnitDone);
  EXPECT_EQ(unit->holder, qb);
  EXPECT_EQ(TakeAll(normal), std::vector<QE *>{qb});
  EXPECT_EQ(UnitAccess(unit, qb, kUnitRelease), kUnitDone);
  EXPECT_EQ(unit->holder, nullptr);
  EXPECT_TRUE(TakeAll(normal).empty());
  DisposeUnitAccess(unit);
}

TEST_F(UnitAccessTest, ReleasingAUnitAnotherHoldsIsReportedAndChangesNothing) {
  UnitAccessRec *unit = NewUnitAccessDefault(kUnitNoGroup);
  FakeCtx here(normal);
  TestDataSpace a(1), b(1), c(1);
  QE *qa = Element(a, &here.ctx), *qb = Element(b, &here.ctx), *qc = Element(c, &here.ctx);
  ASSERT_EQ(UnitAccess(unit, qa, kUnitAcquire), kUnitHeld);
  ASSERT_EQ(UnitAccess(unit, qc, kUnitAcquire), kUnitGiveUp);
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(UnitAccess(unit, qb, kUnitRelease), kUnitDone); });
  EXPECT_NE(out.find("releasing unit access it does not have"), std::string::npos) << out;
  EXPECT_EQ(unit->holder, qa);
  EXPECT_EQ(unit->waitList->count, 1);
  EXPECT_TRUE(TakeAll(normal).empty());
  DisposeUnitAccess(unit);
}

TEST_F(UnitAccessTest, AnElementBeingResetGetsNothingAndCancelRequeuesAWaiter) {
  UnitAccessRec *unit = NewUnitAccessDefault(kUnitNoGroup);
  FakeCtx here(normal);
  TestDataSpace a(1), b(1), r(1);
  QE *qa = Element(a, &here.ctx), *qb = Element(b, &here.ctx), *qr = Element(r, &here.ctx);
  qr->kind = 1;
  EXPECT_EQ(UnitAccess(unit, qr, kUnitAcquire), kUnitHeld);
  EXPECT_EQ(unit->holder, nullptr) << "nothing changed for an element being reset";
  ASSERT_EQ(UnitAccess(unit, qa, kUnitAcquire), kUnitHeld);
  ASSERT_EQ(UnitAccess(unit, qb, kUnitAcquire), kUnitGiveUp);
  EXPECT_EQ(UnitAccess(unit, qb, kUnitCancel), kUnitDone);
  EXPECT_EQ(unit->waitList->count, 0);
  EXPECT_EQ(TakeAll(normal), std::vector<QE *>{qb});
  EXPECT_EQ(UnitAccess(unit, qb, kUnitCancel), kUnitDone) << "not waiting: nothing to do";
  EXPECT_TRUE(TakeAll(normal).empty());
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(UnitAccess(unit, qa, 7), kUnitDone); });
  EXPECT_NE(out.find("bad fn in UnitAccess"), std::string::npos);
  DisposeUnitAccess(unit);
}

// The hand-off table of a unit with a group of its own: the holder hops to
// the unit's system and back home at release; a new holder is queued on
// the unit's system for its priority.
TEST_F(UnitAccessTest, AGroupedUnitMovesItsHolderToTheGroupsSystemAndBack) {
  const int32 group = 2;
  const int32 unitSystem = ESysLookup(1, group);
  ASSERT_NE(unitSystem, normal);
  ASSERT_NE(ESysPrEQ(unitSystem), ESysPrEQ(normal));
  UnitAccessRec *unit = NewUnitAccessDefault(group);
  FakeCtx home(normal), onUnit(unitSystem);
  TestDataSpace a(1), b(1), already(1);

  // Acquired elsewhere: queued on the unit's system, the thread given up.
  QE *qa = Element(a, &home.ctx);
  EXPECT_EQ(UnitAccess(unit, qa, kUnitAcquire), kUnitGiveUp);
  EXPECT_EQ(unit->holder, qa);
  EXPECT_EQ(TakeAll(unitSystem), std::vector<QE *>{qa});
  qa->runningCtx = &onUnit.ctx;  // it runs there now

  // Acquired on the unit's system already: held, nothing queued.
  QE *qq = Element(already, &onUnit.ctx);
  UnitAccessRec *other = NewUnitAccessDefault(group);
  EXPECT_EQ(UnitAccess(other, qq, kUnitAcquire), kUnitHeld);
  EXPECT_TRUE(TakeAll(unitSystem).empty());
  EXPECT_EQ(UnitAccess(other, qq, kUnitRelease), kUnitDone) << "home is the unit's system: stays";
  DisposeUnitAccess(other);

  QE *qb = Element(b, &home.ctx);
  EXPECT_EQ(UnitAccess(unit, qb, kUnitAcquire), kUnitGiveUp);
  // Release: the holder goes home, the waiter to the unit's system.
  EXPECT_EQ(UnitAccess(unit, qa, kUnitRelease), kUnitGoHome);
  EXPECT_EQ(unit->holder, qb);
  EXPECT_EQ(TakeAll(normal), std::vector<QE *>{qa});
  EXPECT_EQ(TakeAll(unitSystem), std::vector<QE *>{qb});
  DisposeUnitAccess(unit);
}

TEST_F(UnitAccessTest, ReleaseAllSendsEveryWaiterHome) {
  UnitAccessRec *unit = NewUnitAccessDefault(kUnitNoGroup);
  FakeCtx here(normal);
  TestDataSpace a(1), b(1), c(2);
  QE *qa = Element(a, &here.ctx), *qb = Element(b, &here.ctx), *qc = Element(c, &here.ctx);
  ASSERT_EQ(UnitAccess(unit, qa, kUnitAcquire), kUnitHeld);
  ASSERT_EQ(UnitAccess(unit, qb, kUnitAcquire), kUnitGiveUp);
  ASSERT_EQ(UnitAccess(unit, qc, kUnitAcquire), kUnitGiveUp);
  UnitAccessReleaseAll(unit);
  EXPECT_EQ(unit->waitList->count, 0);
  EXPECT_EQ(unit->holder, qa);
  const std::vector<QE *> queued = TakeAll(normal);
  EXPECT_EQ(queued, (std::vector<QE *>{qc, qb}));
  DisposeUnitAccess(unit);
}

TEST_F(UnitAccessTest, RecordsAreMadeWholeOrNotAtAllAndDisposedOnce) {
  EXPECT_EQ(NewUnitAccess(19, 5, kUnitNoGroup, true), nullptr);
  const struct {
    int32 lists;
    uInt32 made;
  } cases[] = {{0, 1}, {-3, 1}, {3, 3}, {5, 5}, {100, 5}};
  for (const auto &c : cases) {
    UnitAccessRec *unit = NewUnitAccess(24, c.lists, 4, false);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->tag, kTagUACC);
    EXPECT_EQ(unit->lock, nullptr);
    EXPECT_EQ(unit->group, 4);
    EXPECT_EQ(unit->waitList->lists, c.made) << c.lists;
    DisposeUnitAccess(unit);
  }
  // Golden layout of the record's first words.
  UnitAccessRec *unit = NewUnitAccessDefault(3);
  const uInt8 *bytes = reinterpret_cast<const uInt8 *>(unit);
  EXPECT_EQ(std::memcmp(bytes, "UACC", 4), 0);
  int32 group;
  std::memcpy(&group, bytes + 8, 4);
  EXPECT_EQ(group, 3);
  EXPECT_NE(unit->lock, nullptr);
  DisposeUnitAccess(unit);

  std::string out = CaptureDebugOutput([] { DisposeUnitAccess(nullptr); });
  EXPECT_NE(out.find("bad Unit Access Record pointer"), std::string::npos);
  UnitAccessRec fake = {};
  out = CaptureDebugOutput([&] {
    DisposeUnitAccess(&fake);
    EXPECT_EQ(UnitAccess(nullptr, nullptr, kUnitAcquire), kUnitDone);
  });
  EXPECT_NE(out.find("bad Unit Access Record pointer"), std::string::npos);

  const int faults = SweepAllocationFaults("NewUnitAccess", [](FaultRun &run) {
    UnitAccessRec *made = run([] { return NewUnitAccessDefault(kUnitNoGroup); });
    if (run.Fired())
      EXPECT_EQ(made, nullptr);
    else
      DisposeUnitAccess(made);
  });
  EXPECT_GE(faults, 2);
}
}  // namespace

#ifndef NDEBUG
#include "exec/kernel/exec_internal.h"
namespace {
// Debug builds check the one-lock rule of the execution locks.
TEST_F(UnitAccessTest, ASecondExecutionLockIsReportedInDebugBuilds) {
  UnitAccessRec *unit = NewUnitAccessDefault(kUnitNoGroup);
  PrEQ *preq = ESysPrEQ(normal);
  const std::string out = CaptureDebugOutput([&] {
    ExecLockHold hold(unit->lock);
    EXPECT_EQ(ExecLocksHeld(), 1);
    TestDataSpace ds(1);
    EnQ(preq, ds.Root());  // a queue insertion under a unit's lock
    (void)TakeAll(normal);
  });
  EXPECT_NE(out.find("lock order: a second execution lock taken"), std::string::npos) << out;
  EXPECT_EQ(ExecLocksHeld(), 0);
  DisposeUnitAccess(unit);
}
}  // namespace
#endif
