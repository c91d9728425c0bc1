// The event oracle under threads: producers dispatching from several
// threads while consumers take and finish events, and queues destroyed
// while events are dispatched to them.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/exec/events/event_oracle_fixture.h"

namespace {

constexpr int32 kProducers = 4;
constexpr int32 kPerProducer = 500;
constexpr int32 kRefnum = 77;

// A user event numbered in its sequence field, which user events do not
// use otherwise.
EventRef Numbered(int32 producer, int32 n) {
  EventRec rec;
  InitEventRec(&rec, nullptr, 0, kEvSrcUserEvent, kEvTypeUserEvent, 0);
  rec.m_ref = kRefnum;
  rec.m_seq = producer * kPerProducer + n;
  return EventRef::Adopt(new HeaderOnlyEvent(rec));
}

TEST_F(EventOracleTest, EveryQueueTakesEveryEventOnceInEachProducersOrder) {
  const int32 queues[] = {NewQueue(), NewQueue()};
  for (int32 q : queues) {
    ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUserEvent, kEvTypeUserEvent, 0, 0, nullptr, 0, kRefnum), 0);
  }
  std::vector<std::thread> threads;
  std::vector<std::vector<int32>> seen(2);
  for (int32 c = 0; c < 2; ++c) {
    threads.emplace_back([&, c] {
      while (int32(seen[size_t(c)].size()) < kProducers * kPerProducer) {
        if (EventOracle::QueueInfo(queues[c]).queued == 0) {
          std::this_thread::yield();
          continue;
        }
        EventRec *rec = EventOracle::GetFrontEvent(queues[c]);
        ASSERT_NE(rec, nullptr);
        seen[size_t(c)].push_back(rec->m_seq);
        EventOracle::DoneProcessingEvent(queues[c], 0, nullptr);
      }
    });
  }
  for (int32 p = 0; p < kProducers; ++p) {
    threads.emplace_back([p] {
      for (int32 n = 0; n < kPerProducer; ++n) EXPECT_EQ(EventOracle::DispatchEvent(Numbered(p, n), 0, -1), 1);
    });
  }
  for (std::thread &t : threads) t.join();
  for (const std::vector<int32> &got : seen) {
    ASSERT_EQ(got.size(), size_t(kProducers * kPerProducer));
    std::vector<int32> next(kProducers, 0);
    for (int32 s : got) {
      const int32 p = s / kPerProducer;
      EXPECT_EQ(s % kPerProducer, next[size_t(p)]) << "producer " << p;
      next[size_t(p)] = s % kPerProducer + 1;
    }
  }
  for (int32 q : queues) EXPECT_EQ(Queued(q), 0);
}

// Destroying a queue while producers dispatch to it and a consumer holds
// its events leaves nothing dangling: every event is released once.
TEST_F(EventOracleTest, DestroyRacingDispatchReleasesEveryEvent) {
  for (int round = 0; round < 50; ++round) {
    const int32 q = NewQueue();
    ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUserEvent, kEvTypeUserEvent, 0, 0, nullptr, 0, kRefnum), 0);
    std::atomic<bool> destroyed{false};
    std::vector<EventRef> kept;
    std::thread producer([&] {
      for (int32 n = 0; n < 50; ++n) {
        EventRef e = Numbered(0, n);
        (void)EventOracle::DispatchEvent(e, 0, -1);
        if (n % 10 == 0) kept.push_back(e);
      }
    });
    std::thread consumer([&] {
      while (!destroyed.load()) {
        if (EventOracle::QueueInfo(q).queued == 0) {
          std::this_thread::yield();
          continue;
        }
        if (EventOracle::GetFrontEvent(q)) EventOracle::DoneProcessingEvent(q, 0, nullptr);
      }
    });
    EventOracle::DestroyQueue(q, 1);
    destroyed = true;
    producer.join();
    consumer.join();
    // The consumer finished what it held, which freed the queue; only the
    // producer's own references remain.
    const EventQueueInfo info = EventOracle::QueueInfo(q);
    EXPECT_EQ(info.state, kEvQueueFree);
    EXPECT_EQ(info.queued, 0);
    EXPECT_EQ(info.handlers, 0);
    for (const EventRef &e : kept) EXPECT_EQ(e.Count(), 1);
  }
}

}  // namespace
