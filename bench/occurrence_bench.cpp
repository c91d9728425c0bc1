// Fire-to-wake latency of occurrences between two threads, against a plain
// condition-variable ping-pong, in one run, with the ratio of their times.
// Each iteration is one round trip: this thread fires, the other thread is
// woken (through its waker), runs its handler and fires back. The goal is
// a ratio of at most 1.5 in a build without sanitizers.
//
// Then the cost of many waiters on one occurrence, each armed with its own
// time-out, from 1 to 1 000 waiters: the cost per waiter at 1 000 over the
// cost per waiter at 10 shows whether the work grows linearly with the
// waiters (goal: at most 1.5). The same for occurrences set to fire at a
// time, 10, 1 000 and 3 000 of them.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench/condvar_round_trip.h"
#include "bench/ratio_main.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/thread.h"
#include "zr/time.h"

namespace {
void SignalEvent(void *event) { ThEventSignal(static_cast<ThEvent *>(event)); }

struct PingPong {
  Occurrence ping = 0, pong = 0;
  OccurHdlr pingHandler = 0, pongHandler = 0;
  ThEvent *mainWake = nullptr, *partnerWake = nullptr;
  std::atomic<bool> stop{false}, ready{false};
  bool ponged = false;  // main thread only

  // Partner: answers every ping with a pong.
  static void OnPing(void *self) {
    auto *p = static_cast<PingPong *>(self);
    (void)OnOccurrence(p->pingHandler, 0);
    (void)Occur(p->pong);
  }
  static void OnPong(void *self) {
    auto *p = static_cast<PingPong *>(self);
    p->ponged = true;
    (void)OnOccurrence(p->pongHandler, 0);
  }
  void Partner() {
    ThThread *me = nullptr;
    (void)ThAttachCurrentThread(&me);
    (void)ThEventCreate(&partnerWake, nullptr, 0);
    (void)OccurSetThreadWaker(ThThreadGetIndex(me), SignalEvent, partnerWake);
    pingHandler = AllocOccurHdlr(ping, OnPing, this);
    (void)OnOccurrence(pingHandler, 0);
    ready = true;
    while (!stop) {
      ThEventWait(partnerWake);
      (void)ServiceMyOccurrences();
    }
    DeallocOccurHdlr(pingHandler);
    (void)OccurSetThreadWaker(ThThreadGetIndex(me), nullptr, nullptr);
    ThThreadDestroy(me);
  }
};

void OccurrenceRoundTrip(benchmark::State &state) {
  PingPong p;
  p.ping = AllocOccur();
  p.pong = AllocOccur();
  (void)ThEventCreate(&p.mainWake, nullptr, 0);
  const int32 mainSlot = ThThreadGetIndex(nullptr);
  (void)OccurSetThreadWaker(mainSlot, SignalEvent, p.mainWake);
  p.pongHandler = AllocOccurHdlr(p.pong, PingPong::OnPong, &p);
  (void)OnOccurrence(p.pongHandler, 0);
  std::thread partner([&] { p.Partner(); });
  while (!p.ready) std::this_thread::yield();
  for (auto _ : state) {
    (void)Occur(p.ping);
    while (!p.ponged) {
      ThEventWait(p.mainWake);
      (void)ServiceMyOccurrences();
    }
    p.ponged = false;
  }
  p.stop = true;
  ThEventSignal(p.partnerWake);
  partner.join();
  (void)OccurSetThreadWaker(mainSlot, nullptr, nullptr);
  DeallocOccurHdlr(p.pongHandler);
  DeallocOccur(p.ping);
  DeallocOccur(p.pong);
  ThEventDestroy(p.mainWake);
  ThEventDestroy(p.partnerWake);
}

BENCHMARK(OccurrenceRoundTrip)->UseRealTime();
BENCHMARK(CondVarRoundTrip)->UseRealTime();

// Waiters of one occurrence. Their time-outs lie an hour ahead, so none
// comes due, and differ from each other in a scrambled order, so that
// arming inserts everywhere among the deadlines already armed.
struct Waiters {
  static constexpr int32 kTimeoutBase = 3600000;
  static constexpr int32 kStride = 7919;  // a prime: coprime with every count used here

  Occurrence occ = AllocOccur();
  std::vector<OccurHdlr> handlers;
  int32 runs = 0;

  explicit Waiters(int32 count) : handlers(size_t(count)) {}
  ~Waiters() { DeallocOccur(occ); }
  int32 Count() const { return int32(handlers.size()); }
  // A permutation of 0..count-1.
  int32 Scrambled(int32 i) const { return int32((int64(i) * kStride) % Count()); }

  static void Run(void *self) { ++static_cast<Waiters *>(self)->runs; }
  // The occurrence has fired before: a new handler armed without ignoring
  // the past would run at once instead of waiting.
  void AllocAndArm() {
    for (OccurHdlr &h : handlers) h = AllocOccurHdlr(occ, Run, this);
    for (int32 i = 0; i < Count(); ++i)
      (void)OnOccurrenceWithTimeout(handlers[size_t(i)], 1, kTimeoutBase + Scrambled(i));
  }
  void Dispose(int32 i) { DeallocOccurHdlr(handlers[size_t(Scrambled(i))]); }
};

// Each iteration allocates the waiters, arms each with its time-out, fires
// the occurrence, runs every callback and disposes of the waiters.
void OccurrenceFanOut(benchmark::State &state) {
  Waiters w(int32(state.range(0)));
  const int32 myList = ThThreadGetIndex(nullptr);
  for (auto _ : state) {
    w.AllocAndArm();
    (void)Occur(w.occ);
    (void)ServiceOccurrences(myList);
    for (int32 i = 0; i < w.Count(); ++i) w.Dispose(i);
  }
  if (w.runs != w.Count() * int32(state.iterations())) state.SkipWithError("a waiter missed its run");
}

// Each iteration allocates the waiters and arms each with its time-out,
// disposes of half of them while they wait, fires the occurrence and
// disposes of the other half while they are queued, in a scrambled order.
void OccurrenceDisposeWaiting(benchmark::State &state) {
  Waiters w(int32(state.range(0)));
  for (auto _ : state) {
    w.AllocAndArm();
    const int32 half = w.Count() / 2;
    for (int32 i = 0; i < half; ++i) w.Dispose(i);
    (void)Occur(w.occ);
    for (int32 i = half; i < w.Count(); ++i) w.Dispose(i);
  }
  if (w.runs != 0) state.SkipWithError("a disposed waiter ran");
}

BENCHMARK(OccurrenceFanOut)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(OccurrenceDisposeWaiting)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

// Each iteration sets every occurrence to fire at its own time an hour
// ahead, in a scrambled order (so that each new time falls anywhere among
// those set), cancels every other one in another scrambled order, and sets
// the rest to a time already past, which fires them one by one.
void OccurrenceAtTime(benchmark::State &state) {
  constexpr uInt32 kAhead = 3600000;
  constexpr int64 kStride = 7919;  // a prime: coprime with every count used here
  const int32 count = int32(state.range(0));
  std::vector<Occurrence> occurrences(static_cast<size_t>(count));
  for (Occurrence &o : occurrences) o = AllocOccur();
  // A permutation of 0..count-1.
  auto scrambled = [count](int32 i) { return int32((int64(i) * kStride) % count); };
  for (auto _ : state) {
    const uInt32 now = MilliSecs();
    for (int32 i = 0; i < count; ++i) (void)OccurAtTime(occurrences[size_t(i)], now + kAhead + uInt32(scrambled(i)));
    for (int32 i = 0; i < count; i += 2) (void)OccurCancelTime(occurrences[size_t(scrambled(i))]);
    for (int32 i = 1; i < count; i += 2) (void)OccurAtTime(occurrences[size_t(scrambled(i))], now - 1);
  }
  for (Occurrence o : occurrences) DeallocOccur(o);
}

BENCHMARK(OccurrenceAtTime)->Arg(10)->Arg(1000)->Arg(3000);

}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv,
      {.setUp =
           [] {
             if (MemInit() != kErrNone) return false;
             ThInit();
             return OccurInit() == kErrNone;
           },
       .printRatios =
           [](const RatioReporter &reporter) {
             reporter.PrintRatio("occurrence / condition variable round-trip ratio", "OccurrenceRoundTrip/real_time",
                                 "CondVarRoundTrip/real_time", 1.5);
             reporter.PrintPerItemRatio("fan-out with time-outs, cost per waiter at 1000 / at 10",
                                        "OccurrenceFanOut/1000", 1000, "OccurrenceFanOut/10", 10, 1.5);
             reporter.PrintPerItemRatio("disposing waiting handlers, cost per waiter at 1000 / at 10",
                                        "OccurrenceDisposeWaiting/1000", 1000, "OccurrenceDisposeWaiting/10", 10, 1.5);
             // At 10 the timer thread's wake-ups, whenever the earliest time
             // changes, weigh more per occurrence than at 1000; 3000 over
             // 1000 shows the growth.
             reporter.PrintPerItemRatio("timed occurrences, cost per occurrence at 3000 / at 10",
                                        "OccurrenceAtTime/3000", 3000, "OccurrenceAtTime/10", 10, 1.5);
             reporter.PrintPerItemRatio("timed occurrences, cost per occurrence at 3000 / at 1000",
                                        "OccurrenceAtTime/3000", 3000, "OccurrenceAtTime/1000", 1000, 1.5);
           },
       .tearDown = [] { EndOccurrences(); }});
}
