// Fire-to-wake latency of occurrences between two threads, against a plain
// condition-variable ping-pong, in one run, with the ratio of their times.
// Each iteration is one round trip: this thread fires, the other thread is
// woken (through its waker), runs its handler and fires back. The goal is
// a ratio of at most 1.5 in a build without sanitizers.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "bench/ratio_reporter.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/thread.h"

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

void CondVarRoundTrip(benchmark::State &state) {
  std::mutex mutex;
  std::condition_variable changed;
  int turn = 0;  // 0: nobody, 1: partner's turn, 2: answer ready, -1: stop
  std::thread partner([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return turn != 0 && turn != 2; });
      if (turn < 0) return;
      turn = 2;
      changed.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(mutex);
    turn = 1;
    changed.notify_all();
    changed.wait(lock, [&] { return turn == 2; });
    turn = 0;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    turn = -1;
  }
  changed.notify_all();
  partner.join();
}

BENCHMARK(OccurrenceRoundTrip)->UseRealTime();
BENCHMARK(CondVarRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (MemInit() != kErrNone) return 1;
  ThInit();
  if (OccurInit() != kErrNone) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("occurrence / condition variable round-trip ratio", "OccurrenceRoundTrip/real_time",
                      "CondVarRoundTrip/real_time", 1.5);
  EndOccurrences();
  benchmark::Shutdown();
  return 0;
}
