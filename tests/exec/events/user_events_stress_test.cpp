// User events under load: four foreign threads post 10 000 user events
// each through PostZRUserEvent to two event structures whose clumps run on
// execution threads, take events through slot 697 and, with nothing to
// run, wait on their occurrence. Each structure must take every event
// exactly once and in each producer's order. Then destroy races generate
// over many rounds: queued events stay readable and nothing is used after
// it is freed (the sanitizer build checks).
#include <atomic>
#include <thread>
#include <vector>

#include "tests/exec/events/event_struct_fixture.h"

namespace {
using UserEventStressTest = EventStructTest;

constexpr int32 kUserEventsStressProducers = 4;
constexpr int32 kEventsPerProducer = 10000;
constexpr int32 kDynKey = 1;

// One event structure: its registration refnum, the occurrence that
// watches the refnum's queue and the handler its clump arms to wait.
struct Structure {
  std::unique_ptr<TestDataSpace> ds;
  uInt32 refnum = 0;
  RegistrationInfoHandle registration = nullptr;
  Occurrence occ = 0;
  OccurHdlr handler = 0;
  int32 taken = 0;
  int32 outOfOrder = 0;
  int32 next[kUserEventsStressProducers] = {};  // the sequence number each producer's next event must carry
};

void Wake(void *argument) { SchedQE(static_cast<QE *>(argument)); }

TEST_F(UserEventStressTest, FourProducersToTwoStructuresEveryEventOnceInOrder) {
  Start("token139=1\n");  // one thread per system: the wake-up runs after the clump returned
  const int32 systems[2] = {ESysLookup(1, 1), ESysLookup(1, 2)};
  for (int32 s : systems) ASSERT_EQ(StartESysThreads(s), kErrNone);

  uInt32 userEvent = NewI32UserEvent();
  ASSERT_NE(userEvent, 0u);
  CaseTable table({CaseEntry(1, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0, kDynKey)});
  CallerRecord caller;
  Structure structures[2];
  for (int32 i = 0; i < 2; ++i) {
    Structure &st = structures[i];
    st.ds = std::make_unique<TestDataSpace>(uInt8(1 + i), 0, uInt8(systems[i]), systems[i]);
    st.registration = GetRegistrationRefnum(1, 0, &st.refnum);
    ASSERT_NE(st.registration, nullptr);
    RegistrationEntry &e = (*st.registration)->entries[0];
    e.type = kEvTypeUserEvent;
    e.source = kEvSrcUserEvent;
    e.level = kEvLevelNone;
    e.td = const_cast<uInt8 *>(kRefnumTD);
    e.value = reinterpret_cast<UPtr>(&userEvent);
    ASSERT_EQ(RegisterRegistrationEntries(st.registration, 1), kErrNone);
    st.occ = AllocOccur();
    uInt32 watched = 0;
    ASSERT_EQ(UpdateWatchedRefnums(1, &watched, &st.refnum, st.occ), 0);
    st.handler = AllocOccurHdlr(st.occ, Wake, st.ds->Root());
    ASSERT_NE(st.handler, 0u);
  }

  std::atomic<int32> finished{0};
  ThEvent *done = nullptr;
  ASSERT_EQ(ThEventCreate(&done, nullptr, 0), kErrNone);
  constexpr int32 kTotal = kUserEventsStressProducers * kEventsPerProducer;
  gClumpResume = [&](QE *qe, ExecCtx *) -> uintptr_t {
    Structure &st = qe == structures[0].ds->Root() ? structures[0] : structures[1];
    const int32 queueId = (*st.registration)->queueId;
    for (;;) {
      EventRec *rec = nullptr;
      const int32 which = GetEventRTData(&caller, &table.info, queueId, &rec, kDynKey, st.handler);
      if (which == -43) {
        // Nothing queued: wait for the next append (a firing since the
        // last wake-up runs the handler at once).
        EXPECT_EQ(OnOccurrence(st.handler, 0), kErrNone);
        return 0;
      }
      if (which != 1 || !rec) {
        ADD_FAILURE() << "case " << which;
        return 0;
      }
      const int32 value = UserEventValue(rec);
      const int32 producer = value / 1000000, sequence = value % 1000000;
      if (producer < 0 || producer >= kUserEventsStressProducers || st.next[producer] != sequence)
        ++st.outOfOrder;
      else
        ++st.next[producer];
      EventStructDone(queueId, rec, 0, 0, 0, nullptr);
      if (++st.taken == kTotal) {
        if (++finished == 2) ThEventSignal(done);
        return 0;
      }
    }
  };
  for (Structure &st : structures) SchedQE(WithCode(st.ds->Root(), resume_clump));

  std::vector<std::thread> producers;
  std::atomic<int32> postErrors{0};
  for (int32 p = 0; p < kUserEventsStressProducers; ++p)
    producers.emplace_back([&, p] {
      for (int32 i = 0; i < kEventsPerProducer; ++i) {
        const int32 value = p * 1000000 + i;
        if (PostZRUserEvent(userEvent, &value) != kErrNone) ++postErrors;
      }
    });
  for (std::thread &t : producers) t.join();
  const bool allDone = ThEventWaitTimed(done, 300000);
  EXPECT_TRUE(allDone) << structures[0].taken << " and " << structures[1].taken << " taken";
  FinishExec();  // the threads are gone before the structures
  gClumpResume = nullptr;
  ThEventDestroy(done);
  EXPECT_EQ(postErrors.load(), 0);
  for (Structure &st : structures) {
    EXPECT_EQ(st.taken, kTotal);
    EXPECT_EQ(st.outOfOrder, 0);
    for (int32 p = 0; p < kUserEventsStressProducers; ++p) EXPECT_EQ(st.next[p], kEventsPerProducer) << p;
    EXPECT_EQ(EventOracle::QueueInfo((*st.registration)->queueId).queued, 0);
    (void)DeallocOccurHdlr(st.handler);
    EXPECT_EQ(DestroyRegistrationRefnum(st.refnum, 1), kErrNone);
    (void)DeallocOccur(st.occ);
  }
  EXPECT_EQ(DestroyUserEvent(userEvent), kErrNone);
}

TEST_F(UserEventStressTest, DestroyRacingGenerateLeavesQueuedEventsReadable) {
  constexpr int32 kRounds = 200;
  const int32 q = NewQueue();
  for (int32 round = 0; round < kRounds; ++round) {
    const uInt32 userEvent = NewI32UserEvent();
    ASSERT_NE(userEvent, 0u);
    RegisterQueueFor(q, userEvent);
    ThEvent *posted = nullptr;
    ASSERT_EQ(ThEventCreate(&posted, nullptr, 0), kErrNone);
    int32 accepted = 0;
    MgErr last = kErrNone;
    std::thread generator([&] {
      for (int32 i = 0;; ++i) {
        last = PostZRUserEvent(userEvent, &i);
        if (last != kErrNone) return;
        if (++accepted == 1) ThEventSignal(posted);
      }
    });
    ASSERT_TRUE(ThEventWaitTimed(posted, 60000));
    EXPECT_EQ(DestroyUserEvent(userEvent), kErrNone);
    generator.join();
    EXPECT_EQ(last, kErrArg) << round;
    // Every accepted event is queued, in order, and readable.
    EXPECT_EQ(EventOracle::QueueInfo(q).queued, accepted) << round;
    for (int32 i = 0; i < accepted; ++i) {
      const EventRec *rec = EventOracle::GetFrontEvent(q);
      ASSERT_NE(rec, nullptr);
      EXPECT_EQ(UserEventValue(rec), i);
      EventOracle::DoneProcessingEvent(q, 0, nullptr);
    }
    ASSERT_EQ(EventOracle::UnregisterEvent(q, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, nullptr, 0,
                                           int32(userEvent)),
              0);
    ThEventDestroy(posted);
  }
}
}  // namespace
