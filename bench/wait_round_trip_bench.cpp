// Round trips of clumps that wait on an occurrence, and on a notifier,
// against round trips between two threads through a condition variable
// (bench/condvar_round_trip.h), in one run, with the ratio of their times
// per round trip.
//
// Occurrences: a pinging clump fires one occurrence and waits on a second
// through a handler whose callback schedules its element again; a ponging
// clump on another execution system waits on the first the same way and
// fires the second each time it runs. Each transfer is a firing, the
// wake-up of the waiting execution thread, the handler's callback on that
// thread, and the element's schedule and run.
//
// Notifiers: the same exchange through two notifiers, each clump waiting
// with its relaunch record: the sender wakes the waiter's record, which
// puts its element back on its run queue.
//
// Goal of each: at most 1. Each run also counts the clumps' waits per
// round trip (waits): about 2 when every transfer found its clump waiting.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/condvar_round_trip.h"
#include "bench/exec_bench_support.h"
#include "bench/ratio_main.h"
#include "zr/exec.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/queues.h"
#include "zr/relaunch.h"
#include "zr/run_time_routine_table.h"
#include "zr/thread.h"

extern "C" uInt8 bench_wait_clump[];

namespace {
constexpr int32 kRoundTrips = 1000;
constexpr uInt8 kI32Desc[] = {4, 0, 0x03, 0};  // size 4, I32

enum class Mechanism { kOccurrence, kNotifier };

// One of the two clumps. The pinger sends first and waits for the answer;
// the ponger waits and answers what it received.
struct Side {
  bool pinger = false;
  BenchDataSpace space;
  bool waiting = false;  // suspended in a wait, or about to be
  int32 done = 0;        // round trips received in this run
  // Occurrences: the one this side fires, and its handler on the other's.
  Occurrence fires = 0;
  OccurHdlr wakes = 0;
  // Notifiers: the one this side sends on and the one it waits on.
  int32 sends = 0, receives = 0;
  int32 lastSeen = 0;
  int32 value = 0, out = 0;
  RelaunchRec record{};

  QE *Element() { return space.Root(); }
};

struct RoundTrips {
  Mechanism mechanism = Mechanism::kOccurrence;
  Side ping, pong;
  int32 finished = 0;  // clumps done with this run
  int32 waits = 0;     // of both clumps, over all runs
  bool failed = false;
  ThEvent *done = nullptr;
  UHandle i32 = nullptr;
};
RoundTrips gTrips;

void Relaunch(void *element) { SchedQE(static_cast<QE *>(element)); }

MgErr Send(Side &s) {
  if (gTrips.mechanism == Mechanism::kOccurrence) return Occur(s.fires);
  s.value = s.done;
  return NotifierSend(s.sends, &s.value, gTrips.i32, 0);
}

// 0 when the clump suspends until it is relaunched, 1170 when the answer
// was there already.
MgErr Wait(Side &s) {
  if (gTrips.mechanism == Mechanism::kOccurrence) return OccurWaitTimeout(s.wakes, 0, -1);
  return NotifierWait(s.receives, &s.out, -1, &s.record, s.Element(), 0, 0, &s.lastSeen);
}

// An answer came, after a relaunch or without a wait; the ponger answers
// it. False on a failure.
bool Received(Side &s, bool relaunched) {
  if (relaunched && gTrips.mechanism == Mechanism::kNotifier) {
    if (s.record.reason != kRelaunchDelivered) return false;
    s.lastSeen = s.record.value;
  }
  ++s.done;
  return s.pinger || Send(s) == kErrNone;
}

uintptr_t Finish(bool ok) {
  if (!ok) gTrips.failed = true;
  if (__atomic_add_fetch(&gTrips.finished, 1, __ATOMIC_ACQ_REL) == 2) ThEventSignal(gTrips.done);
  return 0;
}

// A step of either clump.
uintptr_t Step(Side &s) {
  if (s.waiting) {
    s.waiting = false;
    if (!Received(s, true)) return Finish(false);
  }
  for (;;) {
    if (s.done == kRoundTrips) return Finish(true);
    if (s.pinger && Send(s) != kErrNone) return Finish(false);
    s.waiting = true;  // before the wait: the element may be relaunched before it returns
    const MgErr err = Wait(s);
    if (err == kErrNone) {
      __atomic_add_fetch(&gTrips.waits, 1, __ATOMIC_RELAXED);
      return 0;
    }
    s.waiting = false;
    if (err != kErrCompletedWithoutWait || !Received(s, false)) return Finish(false);
  }
}

bool MakeOccurrences(RoundTrips &t) {
  t.ping.fires = AllocOccur();
  t.pong.fires = AllocOccur();
  if (!t.ping.fires || !t.pong.fires) return false;
  t.ping.wakes = AllocOccurHdlr(t.pong.fires, Relaunch, t.ping.Element());
  t.pong.wakes = AllocOccurHdlr(t.ping.fires, Relaunch, t.pong.Element());
  return t.ping.wakes && t.pong.wakes;
}

void DropOccurrences(RoundTrips &t) {
  for (Side *s : {&t.ping, &t.pong}) {
    if (s->wakes) (void)DeallocOccurHdlr(s->wakes);
    if (s->fires) (void)DeallocOccur(s->fires);
    s->wakes = 0;
    s->fires = 0;
  }
}

int32 OpenNotifier(UHandle i32) {
  uInt8 created = 0;
  int32 refnum = 0;
  return NotifierOpen(nullptr, i32, 0, 1, &created, &refnum) == kErrNone ? refnum : 0;
}

bool MakeNotifiers(RoundTrips &t) {
  t.ping.sends = t.pong.receives = OpenNotifier(t.i32);
  t.pong.sends = t.ping.receives = OpenNotifier(t.i32);
  if (!t.ping.sends || !t.pong.sends) return false;
  for (Side *s : {&t.ping, &t.pong})
    if (RelaunchInit(&s->record, s->Element(), 0, 0, NotifierStopWait, nullptr) != kErrNone) return false;
  return true;
}

void DropNotifiers(RoundTrips &t) {
  for (Side *s : {&t.ping, &t.pong}) {
    if (s->sends) (void)NotifierClose(s->sends, 0, nullptr, nullptr, 0, nullptr);
    (void)RelaunchDispose(&s->record);
    s->sends = s->receives = 0;
  }
}

// Each iteration runs both clumps through kRoundTrips round trips.
void ClumpRoundTrips(benchmark::State &state, Mechanism mechanism) {
  RoundTrips &t = gTrips;
  PrEQ *pingQueue = nullptr, *pongQueue = nullptr;
  if (!StartTwoExecSystems(&pingQueue, &pongQueue)) {
    state.SkipWithError("no execution threads");
    return;
  }
  t.mechanism = mechanism;
  t.ping.pinger = true;
  auto drop = [&] { mechanism == Mechanism::kOccurrence ? DropOccurrences(t) : DropNotifiers(t); };
  if (!(mechanism == Mechanism::kOccurrence ? MakeOccurrences(t) : MakeNotifiers(t))) {
    drop();
    return state.SkipWithError("no occurrences or notifiers");
  }
  t.waits = 0;
  t.failed = false;
  for (auto _ : state) {
    t.finished = 0;
    for (Side *s : {&t.ping, &t.pong}) {
      s->done = 0;
      s->waiting = false;
      s->Element()->code = uintptr_t(bench_wait_clump);
    }
    EnQ(pongQueue, t.pong.Element());
    EnQ(pingQueue, t.ping.Element());
    ThEventWait(t.done);
    if (t.failed) {
      state.SkipWithError("a transfer failed");
      break;
    }
  }
  drop();
  state.SetItemsProcessed(int64_t(state.iterations()) * kRoundTrips);
  state.counters["waits"] = double(t.waits) / (double(state.iterations()) * kRoundTrips);
}

void OccurrenceClumpRoundTrips(benchmark::State &state) { ClumpRoundTrips(state, Mechanism::kOccurrence); }
void NotifierClumpRoundTrips(benchmark::State &state) { ClumpRoundTrips(state, Mechanism::kNotifier); }

BENCHMARK(OccurrenceClumpRoundTrips)->UseRealTime();
BENCHMARK(NotifierClumpRoundTrips)->UseRealTime();
BENCHMARK(CondVarRoundTrip)->UseRealTime();
}  // namespace

extern "C" uintptr_t BenchWaitStep(QE *element, ExecCtx *ctx) {
  (void)ctx;
  return Step(element == gTrips.ping.Element() ? gTrips.ping : gTrips.pong);
}

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv,
      {.setUp =
           [] {
             if (!StartExecManagers() || ThEventCreate(&gTrips.done, nullptr, 0) != kErrNone ||
                 InitExec() != kErrNone || InitMechFactories() != kErrNone)
               return false;
             gTrips.i32 = DSNewHandle(sizeof kI32Desc);
             if (!gTrips.i32) return false;
             std::memcpy(*gTrips.i32, kI32Desc, sizeof kI32Desc);
             return true;
           },
       .printRatios =
           [](const RatioReporter &reporter) {
             reporter.PrintPerItemRatio("round trips of clumps waiting on occurrences / condition-variable ratio",
                                        "OccurrenceClumpRoundTrips/real_time", kRoundTrips,
                                        "CondVarRoundTrip/real_time", 1, 1.0);
             reporter.PrintPerItemRatio("round trips of clumps waiting on notifiers / condition-variable ratio",
                                        "NotifierClumpRoundTrips/real_time", kRoundTrips,
                                        "CondVarRoundTrip/real_time", 1, 1.0);
           },
       .tearDown =
           [] {
             UninitMechFactories();
             FinishExec();
             DSDisposeHandle(gTrips.i32);
             ThEventDestroy(gTrips.done);
           }});
}
