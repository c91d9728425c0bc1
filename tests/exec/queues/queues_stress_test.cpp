// Queues and notifiers under load, with real clumps on three execution
// systems: every element is delivered exactly once, a time-out and a
// delivery never both end one wait, nothing deadlocks (each wait for the
// end is bounded and only runs out on a deadlock), and the memory zones
// hold no more handles once the refnums are closed.
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/exec/exec_fixture.h"
#include "tests/exec/queues/queues_fixture.h"
#include "tests/support/live_memory.h"

namespace {
constexpr int32 kBoundMs = 300000;  // only a deadlock runs into it

// The zones' handles once they are back to those before, or after the
// bound. A time-out callback that resolved a refnum just before it was
// closed holds the unit until the callback returns, which may be after
// the last clump has finished; only a unit never released runs into the
// bound.
LiveMemory MemoryOnceReleased(const LiveMemory &before) {
  const auto start = std::chrono::steady_clock::now();
  LiveMemory now = ReadLiveMemory();
  while ((now.azHandles != before.azHandles || now.dsHandles != before.dsHandles) &&
         std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kBoundMs)) {
    std::this_thread::yield();
    now = ReadLiveMemory();
  }
  return now;
}

class QueueStressTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    ASSERT_EQ(InitMechFactories(), kErrNone);
    Start("token139=2\n");
    for (int32 group = 1; group <= 3; ++group) {
      const int32 id = ESysLookup(1, group);
      ASSERT_NE(ESysPrEQ(id), nullptr);
      ASSERT_EQ(StartESysThreads(id), kErrNone);
      systems_.push_back(id);
    }
    ASSERT_EQ(ThEventCreate(&done_, nullptr, 0), kErrNone);
  }
  void TearDown() override {
    FinishExec();  // the threads are gone before the clumps' state
    gClumpResume = nullptr;
    UninitMechFactories();
    ThEventDestroy(done_);
    ExecTest::TearDown();
  }
  QE *Launch(TestDataSpace &ds, int32 element) {
    QE *qe = WithCode(ds.Element(element), resume_clump);
    SchedQE(qe);
    return qe;
  }
  void Finished() {
    if (finished_.fetch_add(1) + 1 == clumps_) ThEventSignal(done_);
  }

  std::vector<int32> systems_;
  ThEvent *done_ = nullptr;
  std::atomic<int32> finished_{0};
  int32 clumps_ = 0;
};

TypeDesc *OwnTD(const tdb::Desc &desc, UHandle *holder) {
  const tdb::Bytes bytes = desc.Native();
  *holder = DSNewHandle(bytes.size());
  std::memcpy(**holder, bytes.data(), bytes.size());
  return **holder;
}

// One clump's state: what it does next and what it holds. Each waiting
// node has its own relaunch record, as compiled code gives it one: the
// doorbell's wait on the notifiers and its removal from the queue.
struct Clump {
  enum Kind { kProducer, kConsumer, kDoorbell } kind = kProducer;
  int32 phase = 0;  // 0 start an operation, 1 relaunched after a wait
  int32 next = 0, last = 0;  // producer: values next..last-1
  int32 value = 0;
  int32 timeout = -1;
  int32 lastSeen = 0;
  bool removing = false;  // doorbell: waiting in a removal, not on the notifiers
  RelaunchRec rec{};
  RelaunchRec bellRec{};  // doorbell: the wait on the notifiers
  std::atomic<int32> running{0};  // runs of the clump that touch its state now
};

// Counts overlapping runs of a clump. A run touches the clump's state
// until a routine suspends it (answers 0) and from the start of the run
// its relaunch begins: a run that starts while another still touches the
// state means the element was relaunched before its clump had suspended.
class RunGuard {
 public:
  RunGuard(Clump &clump, std::atomic<int32> &overlaps) : clump_(clump), overlaps_(overlaps) { Enter(); }
  ~RunGuard() {
    if (inside_) clump_.running.fetch_sub(1);
  }
  RunGuard(const RunGuard &) = delete;
  RunGuard &operator=(const RunGuard &) = delete;

  // Calls a routine that may suspend the clump: once it answers 0 the
  // clump no longer touches its state; any other answer goes on with it.
  template <typename Call>
  MgErr MayWait(Call call) {
    clump_.running.fetch_sub(1);
    inside_ = false;
    const MgErr err = call();
    if (err != kErrNone) Enter();
    return err;
  }

 private:
  void Enter() {
    if (clump_.running.fetch_add(1) != 0) overlaps_.fetch_add(1);
    inside_ = true;
  }
  Clump &clump_;
  std::atomic<int32> &overlaps_;
  bool inside_ = false;
};

// Besides every element once: what one remover takes from one producer
// comes in the order that producer inserted it.
TEST_F(QueueStressTest, FourProducersFourConsumersDeliverEveryElementOnce) {
  constexpr int32 kElements = 10000;
  constexpr int32 kProducers = 4;
  const LiveMemory before = ReadLiveMemory();
  UHandle i32 = nullptr;
  OwnTD(I32Desc(), &i32);
  int32 queue = 0, bellA = 0, bellB = 0;
  uInt8 created = 0;
  ASSERT_EQ(QueueOpen(nullptr, i32, 0, 1, &created, &queue, 16), kErrNone);
  ASSERT_EQ(NotifierOpen(nullptr, i32, 0, 1, &created, &bellA), kErrNone);
  ASSERT_EQ(NotifierOpen(nullptr, i32, 0, 1, &created, &bellB), kErrNone);
  UHandle bells = DSNewHandle(12);
  reinterpret_cast<int32 *>(*bells)[0] = 2;
  reinterpret_cast<int32 *>(*bells)[1] = bellA;
  reinterpret_cast<int32 *>(*bells)[2] = bellB;

  std::vector<Clump> clumps(8);
  std::vector<std::atomic<int32>> deliveries(kElements);
  std::atomic<int32> consumed{0}, timeouts{0}, outOfOrder{0};
  // Per clump, the last value it took from each producer.
  std::vector<std::array<int32, kProducers>> lastTaken(8);
  for (auto &last : lastTaken) last.fill(-1);
  for (int32 p = 0; p < kProducers; ++p) {
    clumps[size_t(p)].kind = Clump::kProducer;
    clumps[size_t(p)].next = p * (kElements / kProducers);
    clumps[size_t(p)].last = (p + 1) * (kElements / kProducers);
    clumps[size_t(p)].timeout = p == 0 ? 0 : -1;  // one producer's waits for room time out at once
  }
  const int32 consumerTimeouts[] = {-1, 0, 1};
  for (int32 c = 0; c < 3; ++c) {
    clumps[size_t(4 + c)].kind = Clump::kConsumer;
    clumps[size_t(4 + c)].timeout = consumerTimeouts[c];
  }
  clumps[7].kind = Clump::kDoorbell;
  clumps[7].timeout = 0;
  clumps_ = 8;

  std::vector<std::unique_ptr<TestDataSpace>> spaces;
  for (int32 s = 0; s < 3; ++s) spaces.push_back(std::make_unique<TestDataSpace>(1, 8, 1, systems_[size_t(s)]));
  std::vector<QE *> elements(8);
  for (int32 i = 0; i < 8; ++i) {
    elements[size_t(i)] = spaces[size_t(i % 3)]->Element(i);
    Clump &c = clumps[size_t(i)];
    ASSERT_EQ(RelaunchInit(&c.rec, elements[size_t(i)], 0, 0,
                           c.kind == Clump::kProducer ? QueueStopInsertWait : QueueStopRemoveWait, &c.value),
              kErrNone);
    if (c.kind == Clump::kDoorbell) {
      ASSERT_EQ(RelaunchInit(&c.bellRec, elements[size_t(i)], 0, 1, NotifierStopWait, nullptr), kErrNone);
    }
  }
  auto clumpOf = [&](QE *qe) -> Clump & {
    for (size_t i = 0; i < elements.size(); ++i)
      if (elements[i] == qe) return clumps[i];
    ADD_FAILURE() << "unknown element";
    return clumps[0];
  };
  auto deliver = [&](const Clump &taker, int32 value) {
    EXPECT_TRUE(value >= 0 && value < kElements) << value;
    if (value >= 0 && value < kElements) {
      deliveries[size_t(value)].fetch_add(1);
      int32 &last = lastTaken[size_t(&taker - clumps.data())][size_t(value / (kElements / kProducers))];
      if (value <= last) outOfOrder.fetch_add(1);
      last = value;
    }
    if (consumed.fetch_add(1) + 1 == kElements) {
      // Everything is in: closing releases every clump still waiting.
      EXPECT_EQ(QueueClose(queue, 0, nullptr, nullptr, -1, nullptr), kErrNone);
      EXPECT_EQ(NotifierClose(bellA, 0, nullptr, nullptr, -1, nullptr), kErrNone);
      EXPECT_EQ(NotifierClose(bellB, 0, nullptr, nullptr, -1, nullptr), kErrNone);
    }
  };
  const uintptr_t again = uintptr_t(resume_clump);

  std::atomic<int32> overlaps{0};
  gClumpResume = [&](QE *qe, ExecCtx *) -> uintptr_t {
    Clump &c = clumpOf(qe);
    RunGuard guard(c, overlaps);
    if (c.phase == 1) {  // relaunched
      c.phase = 0;
      const bool wasRemoving = c.kind == Clump::kConsumer || c.removing;
      const RelaunchRec &rec = c.kind == Clump::kDoorbell && !wasRemoving ? c.bellRec : c.rec;
      if (rec.reason2 == 1) {  // released: the refnums are closed
        Finished();
        return 0;
      }
      if (rec.reason == kRelaunchStopped) timeouts.fetch_add(1);
      if (wasRemoving && rec.reason == kRelaunchDelivered) deliver(c, c.value);
      // A producer retries the same value. A doorbell that was rung tries
      // to remove; one whose removal ended goes back to its notifiers.
      if (c.kind == Clump::kDoorbell) {
        if (!wasRemoving && rec.reason == kRelaunchDelivered) c.lastSeen = rec.value;
        c.removing = !wasRemoving;
      }
      return again;
    }
    switch (c.kind) {
      case Clump::kProducer: {
        if (c.next == c.last) {
          Finished();
          return 0;
        }
        c.value = c.next;
        c.phase = 1;
        const MgErr err =
            guard.MayWait([&] { return QueueInsert(queue, qe, kMechAtBack, &c.value, c.timeout, &c.rec); });
        if (err == kErrNone) return 0;  // waits for room
        c.phase = 0;
        EXPECT_EQ(err, kErrCompletedWithoutWait);
        if (err != kErrCompletedWithoutWait) {
          Finished();
          return 0;
        }
        ++c.next;
        int32 ring = c.next;
        EXPECT_EQ(NotifierSend(c.next % 2 ? bellA : bellB, &ring, i32, 0), kErrNone);
        return again;
      }
      case Clump::kConsumer:
      case Clump::kDoorbell: {
        c.phase = 1;
        MgErr err;
        if (c.kind == Clump::kDoorbell && !c.removing) {
          err = guard.MayWait([&] {
            return NotifierWaitMany(reinterpret_cast<int32 *>(*bells) + 1, 2, qe, c.timeout, nullptr, -1, nullptr,
                                    &c.bellRec, 0, &c.lastSeen, &bells, nullptr);
          });
          if (err == kErrNone) return 0;
          c.phase = 0;
          if (err == kErrCompletedWithoutWait) {
            c.removing = true;
            return again;
          }
        } else {
          err = guard.MayWait([&] { return QueueRemove(queue, &c.value, c.timeout, &c.rec, qe, 0); });
          if (err == kErrNone) return 0;
          c.phase = 0;
          c.removing = false;
          if (err == kErrCompletedWithoutWait) {
            deliver(c, c.value);
            return again;
          }
        }
        // Closed under the clump's feet.
        EXPECT_EQ(err, kErrArg);
        Finished();
        return 0;
      }
    }
    return 0;
  };
  for (int32 i = 0; i < 8; ++i) SchedQE(WithCode(elements[size_t(i)], resume_clump));
  const bool ended = ThEventWaitTimed(done_, kBoundMs);
  ASSERT_TRUE(ended) << consumed.load() << " of " << kElements << " consumed; " << finished_.load()
                     << " clumps finished";
  int32 wrong = 0;
  for (int32 v = 0; v < kElements; ++v) wrong += deliveries[size_t(v)].load() != 1;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(outOfOrder.load(), 0);
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(consumed.load(), kElements);
  EXPECT_GT(timeouts.load(), 0);
  for (Clump &c : clumps) {
    EXPECT_EQ(RelaunchDispose(&c.rec), kErrNone);
    if (c.kind == Clump::kDoorbell) {
      EXPECT_EQ(RelaunchDispose(&c.bellRec), kErrNone);
    }
  }
  DSDisposeHandle(bells);
  DSDisposeHandle(i32);
  const LiveMemory after = MemoryOnceReleased(before);
  FinishExec();
  EXPECT_EQ(after.azHandles, before.azHandles);
  EXPECT_EQ(after.dsHandles, before.dsHandles);
}

TEST_F(QueueStressTest, EachRoundEndsByExactlyOneOfTimeOutAndDelivery) {
  constexpr int32 kRounds = 10000;
  const LiveMemory before = ReadLiveMemory();
  UHandle i32 = nullptr;
  OwnTD(I32Desc(), &i32);
  int32 queue = 0;
  uInt8 created = 0;
  ASSERT_EQ(QueueOpen(nullptr, i32, 0, 1, &created, &queue, 4), kErrNone);
  TestDataSpace consumerSpace(1, 1, 1, systems_[0]);
  TestDataSpace producerSpace(1, 1, 1, systems_[1]);
  Clump consumer, producer;
  QE *consumerQE = consumerSpace.Element(0);
  QE *producerQE = producerSpace.Element(0);
  ASSERT_EQ(RelaunchInit(&consumer.rec, consumerQE, 0, 0, QueueStopRemoveWait, &consumer.value), kErrNone);
  ASSERT_EQ(RelaunchInit(&producer.rec, producerQE, 0, 0, QueueStopInsertWait, &producer.value), kErrNone);
  std::atomic<int32> rounds{0}, delivered{0}, timedOut{0}, both{0};
  std::atomic<bool> stop{false};
  std::vector<int32> received;
  int32 produced = 0;
  clumps_ = 2;
  const uintptr_t again = uintptr_t(resume_clump);

  std::atomic<int32> overlaps{0};
  gClumpResume = [&](QE *qe, ExecCtx *) -> uintptr_t {
    RunGuard guard(qe == producerQE ? producer : consumer, overlaps);
    if (qe == producerQE) {
      Clump &c = producer;
      if (c.phase == 1) {
        c.phase = 0;
        if (c.rec.reason2 == 1) {
          Finished();
          return 0;
        }
      } else {
        c.value = produced;
      }
      if (stop.load()) {
        Finished();
        return 0;
      }
      c.phase = 1;
      const MgErr err = guard.MayWait([&] { return QueueInsert(queue, qe, kMechAtBack, &c.value, -1, &c.rec); });
      if (err == kErrNone) return 0;
      c.phase = 0;
      if (err != kErrCompletedWithoutWait) {
        Finished();
        return 0;
      }
      ++produced;
      return again;
    }
    Clump &c = consumer;
    if (c.phase == 1) {
      c.phase = 0;
      // One wait, one outcome: the reason says which, and a delivered
      // element is in the buffer only when the reason says delivered.
      const bool gotElement = c.value != -1;
      if (c.rec.reason == kRelaunchDelivered) {
        delivered.fetch_add(1);
        received.push_back(c.value);
      } else {
        timedOut.fetch_add(1);
        if (gotElement) both.fetch_add(1);
      }
      // The rounds go on past kRounds until the firing thread has won one:
      // on a busy machine it may not run at all while the clumps answer
      // each other within their threads' spins.
      if (rounds.fetch_add(1) + 1 >= kRounds && timedOut.load() > 0) {
        stop.store(true);
        EXPECT_EQ(QueueClose(queue, 0, nullptr, nullptr, -1, nullptr), kErrNone);
        Finished();
        return 0;
      }
    }
    for (;;) {
      c.value = -1;
      c.phase = 1;
      const MgErr err = guard.MayWait([&] { return QueueRemove(queue, &c.value, -1, &c.rec, qe, 0); });
      if (err == kErrNone) return 0;
      c.phase = 0;
      if (err != kErrCompletedWithoutWait) {
        Finished();
        return 0;
      }
      received.push_back(c.value);  // no wait: not a round
    }
  };
  SchedQE(WithCode(consumerQE, resume_clump));
  SchedQE(WithCode(producerQE, resume_clump));
  // The time-outs: the consumer's occurrence fired as fast as this thread
  // can, while the producer runs.
  std::thread firing([&] {
    while (!stop.load()) (void)Occur(consumer.rec.occurrence);
  });
  const bool ended = ThEventWaitTimed(done_, kBoundMs);
  stop.store(true);
  firing.join();
  ASSERT_TRUE(ended) << rounds.load() << " of " << kRounds << " rounds, " << timedOut.load() << " timed out";
  EXPECT_GE(rounds.load(), kRounds);
  EXPECT_EQ(delivered.load() + timedOut.load(), rounds.load());
  EXPECT_EQ(both.load(), 0);
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_GT(timedOut.load(), 0) << "the firing thread never won";
  // Every element inserted was received once, in order, or is still
  // counted as produced after the close.
  for (size_t i = 0; i < received.size(); ++i) ASSERT_EQ(received[i], int32(i)) << "lost or repeated";
  EXPECT_LE(int32(received.size()), produced);
  EXPECT_EQ(RelaunchDispose(&consumer.rec), kErrNone);
  EXPECT_EQ(RelaunchDispose(&producer.rec), kErrNone);
  DSDisposeHandle(i32);
  const LiveMemory after = MemoryOnceReleased(before);
  FinishExec();
  EXPECT_EQ(after.azHandles, before.azHandles);
  EXPECT_EQ(after.dsHandles, before.dsHandles);
}
}  // namespace
