// Fire-to-wake latency of occurrences between two threads, against a plain
// condition-variable ping-pong, in one run, with the ratio of their times.
// Each iteration is one round trip: this thread fires, the other thread is
// woken (through its waker), runs its handler and fires back. The goal is
// a ratio of at most 1.5 in a build without sanitizers.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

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
    OnOccurrence(p->pingHandler, 0);
    Occur(p->pong);
  }
  static void OnPong(void *self) {
    auto *p = static_cast<PingPong *>(self);
    p->ponged = true;
    OnOccurrence(p->pongHandler, 0);
  }
  void Partner() {
    ThThread *me = nullptr;
    ThAttachCurrentThread(&me);
    ThEventCreate(&partnerWake, nullptr, 0);
    OccurSetThreadWaker(ThThreadGetIndex(me), SignalEvent, partnerWake);
    pingHandler = AllocOccurHdlr(ping, OnPing, this);
    OnOccurrence(pingHandler, 0);
    ready = true;
    while (!stop) {
      ThEventWait(partnerWake);
      ServiceMyOccurrences();
    }
    DeallocOccurHdlr(pingHandler);
    OccurSetThreadWaker(ThThreadGetIndex(me), nullptr, nullptr);
    ThThreadDestroy(me);
  }
};

void OccurrenceRoundTrip(benchmark::State &state) {
  PingPong p;
  p.ping = AllocOccur();
  p.pong = AllocOccur();
  ThEventCreate(&p.mainWake, nullptr, 0);
  const int32 mainSlot = ThThreadGetIndex(nullptr);
  OccurSetThreadWaker(mainSlot, SignalEvent, p.mainWake);
  p.pongHandler = AllocOccurHdlr(p.pong, PingPong::OnPong, &p);
  OnOccurrence(p.pongHandler, 0);
  std::thread partner([&] { p.Partner(); });
  while (!p.ready) std::this_thread::yield();
  for (auto _ : state) {
    Occur(p.ping);
    while (!p.ponged) {
      ThEventWait(p.mainWake);
      ServiceMyOccurrences();
    }
    p.ponged = false;
  }
  p.stop = true;
  ThEventSignal(p.partnerWake);
  partner.join();
  OccurSetThreadWaker(mainSlot, nullptr, nullptr);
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

// Keeps the time per iteration of each run, to print the ratio.
class LatencyReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs)
      if (run.iterations > 0) perIteration_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    auto occ = perIteration_.find("OccurrenceRoundTrip/real_time");
    auto cv = perIteration_.find("CondVarRoundTrip/real_time");
    if (occ == perIteration_.end() || cv == perIteration_.end() || cv->second <= 0) return;
    printf("occurrence / condition variable round-trip ratio: %.2f (goal: at most 1.50)\n", occ->second / cv->second);
  }

 private:
  std::map<std::string, double> perIteration_;
};
}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MemInit();
  ThInit();
  if (OccurInit() != kErrNone) return 1;
  LatencyReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  EndOccurrences();
  benchmark::Shutdown();
  return 0;
}
