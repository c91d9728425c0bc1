// The priority lists of a run queue: dequeue order, the yield swap, removal
// and the deferred list, on run queues made by InitExec.
#include "tests/exec/exec_fixture.h"

namespace {
using RunQueueListsTest = ExecTest;

// No test in this file calls StartESysThreads, so no execution thread of system 2 competes for the
// queue and the unprotected calls may run without a lock.
TEST_F(RunQueueListsTest, DequeueTakesTheHighestListFirstAndFifoWithin) {
  Start("token139=1\n");
  ExecQ *q = ESysPrEQ(2)->main;
  // Data-space priorities 0 to 5, two elements each: 5 shares list 4.
  std::vector<std::unique_ptr<TestDataSpace>> spaces;
  for (uInt8 p = 0; p <= 5; ++p) spaces.push_back(std::make_unique<TestDataSpace>(p, 2));
  const struct {
    int32 space, element;
  } order[] = {{4, 0}, {2, 1}, {5, 0}, {0, 0}, {4, 1}, {5, 1}, {1, 0}, {3, 0}, {0, 1}};
  // Nine of the twelve elements go in, in mixed order. List 4 receives (4,0), (5,0), (4,1), (5,1)
  // and must give them back in just that order, so priority 5 gains nothing over 4.
  for (const auto &o : order) EnQUnprotected(q, spaces[size_t(o.space)]->Element(o.element));
  EXPECT_EQ(q->count, 9);
  EXPECT_EQ(spaces[5]->Element(0)->list, 4) << "priority 5 sits on the top list";
  const struct {
    int32 space, element;
  } expected[] = {{4, 0}, {5, 0}, {4, 1}, {5, 1}, {3, 0}, {2, 1}, {1, 0}, {0, 0}, {0, 1}};
  for (const auto &e : expected) {
    QE *qe = DeqUnprotected(q);
    EXPECT_EQ(qe, spaces[size_t(e.space)]->Element(e.element)) << "space " << e.space << " element " << e.element;
    // A failed EXPECT_EQ does not end the test, so a null element has to be kept from the
    // dereference.
    if (qe) {
      EXPECT_EQ(qe->next, nullptr);
    }
  }
  EXPECT_EQ(DeqUnprotected(q), nullptr);
  EXPECT_EQ(q->count, 0);
  EXPECT_EQ(q->list[4].tail, nullptr);
}

TEST_F(RunQueueListsTest, YieldSwapGivesWayToEqualOrHigherButNeverSwapsOutPriorityFive) {
  Start("token139=1\n");
  PrEQ *preq = ESysPrEQ(2);
  TestDataSpace low(1, 1), same(1, 1), high(3, 1), top(5, 1);
  QE *running = low.Element(0);
  EXPECT_EQ(YieldSwap(preq, running), running) << "nothing waiting";

  EnQ(preq, high.Element(0));
  // The swap hands out the waiting element and queues the yielder in its place, so the yielder
  // must not be on a list when it yields.
  EXPECT_EQ(YieldSwap(preq, running), high.Element(0));
  EXPECT_EQ(running->list, 1);
  EXPECT_EQ(DeqUnprotected(preq->main), running) << "the yielder waits at the tail of its list";

  EnQ(preq, same.Element(0));
  EXPECT_EQ(YieldSwap(preq, running), same.Element(0)) << "equal priority takes its turn";
  (void)DeqUnprotected(preq->main);

  // Subroutine priority 5 against work on every list.
  EnQ(preq, high.Element(0));
  // This is the element that yielded above; it can be queued again only because the dequeue after
  // the second swap took it off its list.
  EnQ(preq, low.Element(0));
  EXPECT_EQ(YieldSwap(preq, top.Element(0)), top.Element(0));
  EXPECT_EQ(SwapForHigherQE(preq->main, top.Element(0)), nullptr);
  // Both refusals leave the lists untouched: the elements of priorities 3 and 1 are still queued.
  EXPECT_EQ(preq->main->count, 2);
}

TEST_F(RunQueueListsTest, RemoveUnlinksFromTheMiddleAndTheTail) {
  Start("token139=1\n");
  ExecQ *q = ESysPrEQ(2)->main;
  TestDataSpace ds(2, 3);
  for (int32 i = 0; i < 3; ++i) EnQUnprotected(q, ds.Element(i));
  EXPECT_EQ(RemQUnprotected(q, ds.Element(1)), 1);
  EXPECT_EQ(RemQUnprotected(q, ds.Element(1)), 0) << "no longer listed";
  EXPECT_EQ(RemQUnprotected(q, ds.Element(2)), 1);
  // Removing the last element must move the tail back to its predecessor, here from element 2 to
  // element 0; the enqueue and two dequeues below show that the chain still holds.
  EXPECT_EQ(q->list[2].tail, ds.Element(0));
  EnQUnprotected(q, ds.Element(2));
  EXPECT_EQ(DeqUnprotected(q), ds.Element(0));
  EXPECT_EQ(DeqUnprotected(q), ds.Element(2));
  EXPECT_EQ(RemQUnprotected(q, nullptr), 0);
  EXPECT_EQ(RemQUnprotected(nullptr, ds.Element(0)), 0);
}

TEST_F(RunQueueListsTest, DeferredElementsComeAfterMainWorkAndMergeOnTheSecondYield) {
  Start("token139=1\n");
  PrEQ *preq = ESysPrEQ(2);
  TestDataSpace ds(1, 3);
  // EnQDeferred is given no queue; the context set here belongs to system 2, whose queue the
  // checks below look at.
  for (int32 i = 0; i < 3; ++i) ds.Element(i)->runningCtx = preq->contexts[0];
  EnQDeferred(ds.Element(0));
  EXPECT_EQ(preq->deferredFlag, 1);
  EXPECT_EQ(preq->main->count, 0);
  ds.Element(1)->kind = 1;  // resetting: straight to the main lists
  EnQDeferred(ds.Element(1));
  EXPECT_EQ(preq->main->count, 1);

  QE *running = ds.Element(2);
  EXPECT_EQ(YieldSwap(preq, running), ds.Element(1)) << "first yield: no merge";
  EXPECT_EQ(preq->deferredFlag, 1);
  (void)DeqUnprotected(preq->main);  // the running element
  // The main lists are empty by now, so without the merge the yielder would get itself back.
  EXPECT_EQ(YieldSwap(preq, running), ds.Element(0)) << "second yield merges";
  EXPECT_EQ(preq->deferredFlag, 0);
  EnQDeferred(nullptr);  // refused
}

TEST_F(RunQueueListsTest, DequeueWithoutWaitOnEmptyListsAnswersNull) {
  Start("token139=1\n");
  PrEQ *preq = ESysPrEQ(2);
  EXPECT_EQ(DeqExecQ(preq, 0, preq->contexts[0]), nullptr);
  // A call that does not wait must not leave itself counted among the sleeping threads.
  EXPECT_EQ(preq->waiting, 0);
}
}  // namespace
