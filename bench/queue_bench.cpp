// Queues against plain C++ doing the same transfers, in one run, with the
// ratio of their times.
//
// Insert and remove: an I32 queued and taken back on one thread through
// the queue routines, against a std::deque under a std::mutex. Goal: at
// most 4.
//
// Producer and consumer: a producer clump and a consumer clump that waits
// whenever the queue is empty, on two execution systems, against a deque
// under a mutex with a condition variable between two threads. Goal: at
// most 2. The same with every thread of the process on one processor, as
// on a machine busy with other work: the threads then hand the processor
// to each other, and any lock that one of them sleeps on while the other
// holds it costs a pass through the scheduler. Goal: at most 2.
//
// Round trips: a clump sends an element through one queue and waits for
// the answer on a second, which a clump on another execution system sends
// back when it receives the first: each transfer is a wait, a wake-up, a
// relaunch and a schedule. Against the same exchange between two threads
// through a condition variable. Goal: at most 1.
//
// Both transfer benchmarks also count the CPU time of the whole process
// per element (cpu_ns, every thread's), which a loaded machine inflates far
// less than the elapsed time, and the clumps count the consumer's waits per
// run (waits): each costs a sleep and a wake of its execution thread.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "bench/exec_bench_support.h"
#include "bench/one_processor.h"
#include "bench/ratio_reporter.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/queues.h"
#include "zr/relaunch.h"
#include "zr/thread.h"

extern "C" uInt8 bench_queue_clump[];

namespace {
constexpr int32 kTransfers = 10000;
constexpr uInt8 kI32Desc[] = {4, 0, 0x03, 0};  // size 4, I32

UHandle gI32 = nullptr;
ThEvent *gConsumed = nullptr;

// CPU time of every thread of the process, in ns.
double ProcessCpuNs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double us = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  return us * 1000;
}

void CountPerElement(benchmark::State &state, double cpuStart) {
  const double elements = double(state.iterations()) * kTransfers;
  state.SetItemsProcessed(int64_t(elements));
  state.counters["cpu_ns"] = (ProcessCpuNs() - cpuStart) / elements;
}

int32 OpenQueue() {
  uInt8 created = 0;
  int32 refnum = 0;
  return QueueOpen(nullptr, gI32, 0, 1, &created, &refnum, -1) == kErrNone ? refnum : 0;
}

void QueueInsertRemove(benchmark::State &state) {
  const int32 refnum = OpenQueue();
  RelaunchRec rec{};
  if (!refnum || RelaunchInit(&rec, nullptr, 0, 0, QueueStopRemoveWait, nullptr) != kErrNone) {
    state.SkipWithError("no queue");
    return;
  }
  int32 value = 0, out = 0;
  for (auto _ : state) {
    value = 7;
    (void)QueueInsert(refnum, nullptr, 2, &value, -1, &rec);
    (void)QueueRemove(refnum, &out, -1, &rec, nullptr, 0);
    benchmark::DoNotOptimize(out);
  }
  (void)QueueClose(refnum, 0, nullptr, nullptr, -1, nullptr);
  RelaunchDispose(&rec);
}

void DequeInsertRemove(benchmark::State &state) {
  std::mutex lock;
  std::deque<int32> queue;
  int32 out = 0;
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> hold(lock);
      queue.push_back(7);
    }
    {
      std::lock_guard<std::mutex> hold(lock);
      out = queue.front();
      queue.pop_front();
    }
    benchmark::DoNotOptimize(out);
  }
}

// What each clump writes on every element lies on lines of its own, as in
// the clumps' own data spaces, and as the condition-variable threads keep
// theirs on their stacks: shared lines would be passed between the two
// processors on every element, a cost of the benchmark, not of the queue.
struct alignas(64) ProducerSide {
  int32 produced = 0;
  int32 value = 0;
  RelaunchRec rec{};
};
struct alignas(64) ConsumerSide {
  int32 consumed = 0;
  bool waiting = false;
  int32 waits = 0;  // over all rounds
  int32 out = 0;
  RelaunchRec rec{};
};
struct Transfer {
  alignas(64) int32 refnum = 0;
  QE *producer = nullptr;
  int32 finished = 0;  // clumps done with this round
  ProducerSide p;
  ConsumerSide c;
};
Transfer gTransfer;

void ClumpProducerConsumer(benchmark::State &state) {
  PrEQ *producerQueue = nullptr, *consumerQueue = nullptr;
  if (!StartTwoExecSystems(&producerQueue, &consumerQueue)) {
    state.SkipWithError("no execution threads");
    return;
  }
  BenchDataSpace producerSpace, consumerSpace;
  Transfer &t = gTransfer;
  t.refnum = OpenQueue();
  t.producer = producerSpace.Root();
  if (!t.refnum ||
      RelaunchInit(&t.p.rec, producerSpace.Root(), 0, 0, QueueStopInsertWait, nullptr) != kErrNone ||
      RelaunchInit(&t.c.rec, consumerSpace.Root(), 0, 0, QueueStopRemoveWait, nullptr) != kErrNone) {
    state.SkipWithError("no queue");
    return;
  }
  t.c.waits = 0;
  const double cpuStart = ProcessCpuNs();
  for (auto _ : state) {
    t.p.produced = t.c.consumed = t.finished = 0;
    t.c.waiting = false;
    producerSpace.Root()->code = uintptr_t(bench_queue_clump);
    consumerSpace.Root()->code = uintptr_t(bench_queue_clump);
    EnQ(consumerQueue, consumerSpace.Root());
    EnQ(producerQueue, producerSpace.Root());
    ThEventWait(gConsumed);
  }
  CountPerElement(state, cpuStart);
  state.counters["waits"] = double(t.c.waits) / double(state.iterations());
  (void)QueueClose(t.refnum, 0, nullptr, nullptr, -1, nullptr);
  RelaunchDispose(&t.p.rec);
  RelaunchDispose(&t.c.rec);
}

void CondVarProducerConsumer(benchmark::State &state) {
  std::mutex lock;
  std::condition_variable nonEmpty;
  std::deque<int32> queue;
  const double cpuStart = ProcessCpuNs();
  for (auto _ : state) {
    std::thread consumer([&] {
      for (int32 taken = 0; taken < kTransfers; ++taken) {
        std::unique_lock<std::mutex> hold(lock);
        nonEmpty.wait(hold, [&] { return !queue.empty(); });
        benchmark::DoNotOptimize(queue.front());
        queue.pop_front();
      }
    });
    for (int32 i = 0; i < kTransfers; ++i) {
      {
        std::lock_guard<std::mutex> hold(lock);
        queue.push_back(i);
      }
      nonEmpty.notify_one();
    }
    consumer.join();
  }
  CountPerElement(state, cpuStart);
}

void OnOneProcessor(benchmark::State &state, void (*run)(benchmark::State &)) {
  OneProcessor pin;
  if (!pin.Pinned()) {
    state.SkipWithError("threads not moved to one processor");
    return;
  }
  run(state);
}
void ClumpProducerConsumerOneProcessor(benchmark::State &state) { OnOneProcessor(state, ClumpProducerConsumer); }
void CondVarProducerConsumerOneProcessor(benchmark::State &state) {
  OnOneProcessor(state, CondVarProducerConsumer);
}

// Round trips: a pinging clump inserts into one queue and waits on a
// second; a ponging clump waits on the first and answers on the second.
// Every transfer is a wait, a wake-up and a relaunch on another thread.
struct RoundTrip {
  int32 ping = 0, pong = 0;  // refnums
  QE *pinger = nullptr;
  bool pingWaiting = false, pongWaiting = false;
  int32 sent = 0, answered = 0;
  int32 waits = 0;
  int32 pingValue = 0, pingOut = 0, pongValue = 0, pongOut = 0;
  RelaunchRec pingInsertRec{}, pingRemoveRec{}, pongInsertRec{}, pongRemoveRec{};
};
RoundTrip gRoundTrip;
bool gRunningRoundTrips = false;
constexpr int32 kRoundTrips = 1000;

void ClumpRoundTrip(benchmark::State &state) {
  PrEQ *pingQueue = nullptr, *pongQueue = nullptr;
  if (!StartTwoExecSystems(&pingQueue, &pongQueue)) {
    state.SkipWithError("no execution threads");
    return;
  }
  BenchDataSpace pingSpace, pongSpace;
  RoundTrip &r = gRoundTrip;
  r.ping = OpenQueue();
  r.pong = OpenQueue();
  r.pinger = pingSpace.Root();
  if (!r.ping || !r.pong ||
      RelaunchInit(&r.pingInsertRec, pingSpace.Root(), 0, 0, QueueStopInsertWait, nullptr) != kErrNone ||
      RelaunchInit(&r.pingRemoveRec, pingSpace.Root(), 0, 0, QueueStopRemoveWait, nullptr) != kErrNone ||
      RelaunchInit(&r.pongInsertRec, pongSpace.Root(), 0, 0, QueueStopInsertWait, nullptr) != kErrNone ||
      RelaunchInit(&r.pongRemoveRec, pongSpace.Root(), 0, 0, QueueStopRemoveWait, nullptr) != kErrNone) {
    state.SkipWithError("no queue");
    return;
  }
  gRunningRoundTrips = true;
  r.waits = 0;
  for (auto _ : state) {
    r.sent = r.answered = 0;
    r.pingWaiting = r.pongWaiting = false;
    gTransfer.finished = 0;
    pingSpace.Root()->code = uintptr_t(bench_queue_clump);
    pongSpace.Root()->code = uintptr_t(bench_queue_clump);
    EnQ(pongQueue, pongSpace.Root());
    EnQ(pingQueue, pingSpace.Root());
    ThEventWait(gConsumed);
  }
  gRunningRoundTrips = false;
  state.SetItemsProcessed(int64_t(state.iterations()) * kRoundTrips);
  state.counters["waits"] = double(r.waits) / double(state.iterations());
  (void)QueueClose(r.ping, 0, nullptr, nullptr, -1, nullptr);
  (void)QueueClose(r.pong, 0, nullptr, nullptr, -1, nullptr);
  for (RelaunchRec *rec : {&r.pingInsertRec, &r.pingRemoveRec, &r.pongInsertRec, &r.pongRemoveRec})
    RelaunchDispose(rec);
}

void CondVarRoundTrip(benchmark::State &state) {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<int32> ping, pong;
  for (auto _ : state) {
    std::thread ponger([&] {
      for (int32 i = 0; i < kRoundTrips; ++i) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return !ping.empty(); });
        const int32 v = ping.front();
        ping.pop_front();
        pong.push_back(v);
        changed.notify_all();
      }
    });
    for (int32 i = 0; i < kRoundTrips; ++i) {
      std::unique_lock<std::mutex> hold(lock);
      ping.push_back(i);
      changed.notify_all();
      changed.wait(hold, [&] { return !pong.empty(); });
      benchmark::DoNotOptimize(pong.front());
      pong.pop_front();
    }
    ponger.join();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRoundTrips);
}

BENCHMARK(QueueInsertRemove);
BENCHMARK(DequeInsertRemove);
BENCHMARK(ClumpProducerConsumer)->UseRealTime();
BENCHMARK(CondVarProducerConsumer)->UseRealTime();
BENCHMARK(ClumpProducerConsumerOneProcessor)->UseRealTime();
BENCHMARK(CondVarProducerConsumerOneProcessor)->UseRealTime();
BENCHMARK(ClumpRoundTrip)->UseRealTime();
BENCHMARK(CondVarRoundTrip)->UseRealTime();
}  // namespace

// The step of both clumps: the producer inserts one element per step; the
// consumer takes one, or waits and is relaunched with one.
namespace {
uintptr_t Finish(Transfer &t) {
  if (__atomic_add_fetch(&t.finished, 1, __ATOMIC_ACQ_REL) == 2) ThEventSignal(gConsumed);
  return 0;
}

// A step of a round-trip clump: the pinger sends and waits for the
// answer, the ponger waits for a ping and answers it.
uintptr_t RoundTripStep(QE *element) {
  RoundTrip &r = gRoundTrip;
  const bool pinger = element == r.pinger;
  bool &waiting = pinger ? r.pingWaiting : r.pongWaiting;
  int32 &done = pinger ? r.sent : r.answered;
  for (;;) {
    if (waiting) {
      waiting = false;
      ++done;
      if (!pinger) {
        r.pongValue = r.pongOut;
        (void)QueueInsert(r.pong, element, 2, &r.pongValue, -1, &r.pongInsertRec);
      }
    }
    if (done == kRoundTrips) return Finish(gTransfer);
    if (pinger) {
      r.pingValue = done;
      (void)QueueInsert(r.ping, element, 2, &r.pingValue, -1, &r.pingInsertRec);
    }
    waiting = true;
    const MgErr err = pinger ? QueueRemove(r.pong, &r.pingOut, -1, &r.pingRemoveRec, element, 0)
                             : QueueRemove(r.ping, &r.pongOut, -1, &r.pongRemoveRec, element, 0);
    if (err == kErrNone) {
      __atomic_add_fetch(&r.waits, 1, __ATOMIC_RELAXED);
      return 0;
    }
  }
}
}  // namespace

extern "C" uintptr_t BenchQueueStep(QE *element, ExecCtx *ctx) {
  (void)ctx;
  if (gRunningRoundTrips) return RoundTripStep(element);
  Transfer &t = gTransfer;
  const uintptr_t again = uintptr_t(bench_queue_clump);
  if (element == t.producer) {
    t.p.value = t.p.produced++;
    (void)QueueInsert(t.refnum, element, 2, &t.p.value, -1, &t.p.rec);
    return t.p.produced == kTransfers ? Finish(t) : again;
  }
  for (;;) {
    if (t.c.waiting) {
      t.c.waiting = false;
      ++t.c.consumed;
    }
    if (t.c.consumed == kTransfers) return Finish(t);
    t.c.waiting = true;
    const MgErr err = QueueRemove(t.refnum, &t.c.out, -1, &t.c.rec, element, 0);
    if (err == kErrNone) {  // relaunched with an element
      ++t.c.waits;
      return 0;
    }
    t.c.waiting = false;
    ++t.c.consumed;
  }
}

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!StartExecManagers()) return 1;
  if (ThEventCreate(&gConsumed, nullptr, 0) != kErrNone || InitExec() != kErrNone) return 1;
  if (InitMechFactories() != kErrNone) return 1;
  gI32 = DSNewHandle(sizeof kI32Desc);
  if (!gI32) return 1;
  std::memcpy(*gI32, kI32Desc, sizeof kI32Desc);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("queue insert and remove / deque under a mutex ratio", "QueueInsertRemove",
                      "DequeInsertRemove", 4.0);
  reporter.PrintRatio("producer and waiting consumer clumps / condition-variable queue ratio",
                      "ClumpProducerConsumer/real_time", "CondVarProducerConsumer/real_time", 2.0);
  reporter.PrintRatio("producer and waiting consumer clumps / condition-variable queue, on one processor, ratio",
                      "ClumpProducerConsumerOneProcessor/real_time",
                      "CondVarProducerConsumerOneProcessor/real_time", 2.0);
  reporter.PrintRatio("round trips of waiting clumps / condition-variable round trips ratio",
                      "ClumpRoundTrip/real_time", "CondVarRoundTrip/real_time", 1.0);
  UninitMechFactories();
  FinishExec();
  DSDisposeHandle(gI32);
  ThEventDestroy(gConsumed);
  return 0;
}
