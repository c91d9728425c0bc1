// The relaunch of elements that a transfer's wake fired: each reaches its
// run queue once, and only when the transfer lets go of what it holds;
// beyond what the holder keeps, at once. A removing clump that waits is
// on its run queue when the insertion that fed it returns.
#include "tests/exec/exec_fixture.h"
#include "tests/exec/queues/queues_fixture.h"

namespace {
class PendingRelaunchesTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");
    ASSERT_EQ(InitMechFactories(), kErrNone);
    preq_ = ESysPrEQ(2);  // the test data spaces' system; its threads are not started
    ASSERT_NE(preq_, nullptr);
    i32_ = std::make_unique<TDHandle>(I32Desc());  // once the memory manager is up
  }
  void TearDown() override {
    i32_.reset();
    UninitMechFactories();
    ExecTest::TearDown();
  }

  // A relaunch record whose wait relaunches the element when it is fired.
  struct ElementWaiter {
    RelaunchRec rec{};
    int32 buffer = 0;
    ElementWaiter(QE *element, int32 copyFlag) {
      EXPECT_EQ(RelaunchInit(&rec, element, 0, copyFlag, nullptr, &buffer), kErrNone);
    }
    ~ElementWaiter() { RelaunchDispose(&rec); }
  };

  PrEQ *preq_ = nullptr;
  std::unique_ptr<TDHandle> i32_;
};

TEST_F(PendingRelaunchesTest, WokenElementsReachTheirRunQueueOnceTheWakeIsLetGo) {
  const struct {
    const char *name;
    int32 copyWaiters;    // each woken with a copy, before the one that takes the
                          // value
    size_t queuedInside;  // before the holder goes: those beyond what it keeps
  } cases[] = {
      {"one remover", 0, 0},
      {"three copies and a remover: all held", 3, 0},
      {"five copies and a remover: two beyond the four held", 5, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int32 waiters = c.copyWaiters + 1;
    TestDataSpace ds(1, waiters);
    std::vector<std::unique_ptr<ElementWaiter>> records;
    SynchRec list;
    for (int32 i = 0; i < waiters; ++i) {
      records.push_back(std::make_unique<ElementWaiter>(ds.Element(i), i < c.copyWaiters ? 1 : 0));
      ASSERT_EQ(list.AddWaiter(&records.back()->rec), kErrNone);
    }
    int32 data = 5;
    {
      PendingRelaunches woken;
      EXPECT_EQ(list.WakeWithData(i32_->td(), &data, 1, 3, woken), 1);
      const std::vector<QE *> inside = TakeAll(preq_);
      ASSERT_EQ(inside.size(), c.queuedInside);
      // The holder keeps the first four; the later ones go at once.
      for (size_t i = 0; i < inside.size(); ++i) EXPECT_EQ(inside[i], ds.Element(int32(4 + i)));
    }
    const std::vector<QE *> after = TakeAll(preq_);
    ASSERT_EQ(after.size(), size_t(waiters) - c.queuedInside);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], ds.Element(int32(i)));
    for (const auto &r : records) {
      EXPECT_EQ(r->rec.fired, 1);
      EXPECT_EQ(r->buffer, 5);
    }
  }
}

TEST_F(PendingRelaunchesTest, AnInsertionRelaunchesTheWaitingRemoverBeforeItReturns) {
  uInt8 created = 0;
  int32 refnum = 0;
  ASSERT_EQ(QueueOpen(nullptr, i32_->handle(), 0, 1, &created, &refnum, -1), kErrNone);
  TestDataSpace ds(1, 2);
  {
    ElementWaiter remover(ds.Element(0), 0);
    ElementWaiter inserter(ds.Element(1), 0);
    int32 out = 0;
    ASSERT_EQ(QueueRemove(refnum, &out, -1, &remover.rec, ds.Element(0), 0),
              kErrNone);  // it waits
    EXPECT_TRUE(TakeAll(preq_).empty());
    int32 value = 42;
    EXPECT_EQ(QueueInsert(refnum, ds.Element(1), kMechAtBack, &value, -1, &inserter.rec), kErrCompletedWithoutWait);
    EXPECT_EQ(TakeAll(preq_), std::vector<QE *>{ds.Element(0)});
    EXPECT_EQ(out, 42);
    EXPECT_EQ(remover.rec.reason, kRelaunchDelivered);
  }
  EXPECT_EQ(QueueClose(refnum, 0, nullptr, nullptr, -1, nullptr), kErrNone);
}
}  // namespace
