// A user event from PostZRUserEvent to GetEventRTData in an event
// structure's clump on an execution thread, against a mutex and
// condition-variable queue between two threads doing the same hand-over,
// in one run, with the ratio of their times. Goal: at most 3.
//
// Each iteration posts one value and waits until the consumer has taken
// it and signalled back: the event structure's clump wakes on its
// occurrence, takes the event, finishes it and signals; the reference
// thread pops the value from a deque and signals.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "bench/exec_bench_support.h"
#include "bench/ratio_reporter.h"
#include "zr/event_oracle.h"
#include "zr/event_struct.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/thread.h"
#include "zr/user_events.h"

extern "C" uInt8 bench_event_struct_clump[];

namespace {
alignas(2) const uInt8 kI32TD[4] = {0x04, 0x00, 0x03, 0x00};
alignas(2) const uInt8 kRefnumTD[6] = {0x06, 0x00, 0x70, 0x00, 0x00, 0x00};
constexpr int32 kDynKey = 1;

// The event structure: its case table, queue, occurrence and handler.
struct EventStructure {
  EventCaseTable **cases = nullptr;
  EventStructInfo info{};
  uInt32 userEvent = 0;
  uInt32 refnum = 0;
  int32 queueId = 0;
  Occurrence occ = 0;
  OccurHdlr handler = 0;
  BenchDataSpace ds;
  ThEvent *handBack = nullptr;
  int32 taken = 0;
} gStructure;

void *gCaller[5] = {};

void Wake(void *argument) { SchedQE(static_cast<QE *>(argument)); }

bool SetUpStructure(EventStructure &s) {
  const int32 offset = 0;
  s.userEvent = CreateUserEvent(&offset, kI32TD);
  RegistrationInfoHandle h = GetRegistrationRefnum(1, 0, &s.refnum);
  if (!s.userEvent || !h) return false;
  RegistrationEntry &e = (*h)->entries[0];
  e.type = kEvTypeUserEvent;
  e.source = kEvSrcUserEvent;
  e.level = kEvLevelNone;
  e.td = const_cast<uInt8 *>(kRefnumTD);
  e.value = reinterpret_cast<UPtr>(&s.userEvent);
  if (RegisterRegistrationEntries(h, 1) != kErrNone) return false;
  s.queueId = (*h)->queueId;
  s.cases = reinterpret_cast<EventCaseTable **>(DSNewHClr(4 + sizeof(EventCaseEntry)));
  if (!s.cases) return false;
  (*s.cases)->count = 1;
  (*s.cases)->entries[0] = {1, 0, 0, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0, 0, kDynKey};
  s.info = {0, s.cases};
  s.occ = AllocOccur();
  uInt32 watched = 0;
  if (UpdateWatchedRefnums(1, &watched, &s.refnum, s.occ) != 0) return false;
  s.handler = AllocOccurHdlr(s.occ, Wake, s.ds.Root());
  return s.handler != 0 && ThEventCreate(&s.handBack, nullptr, 0) == kErrNone;
}

void TearDownStructure(EventStructure &s) {
  (void)DeallocOccurHdlr(s.handler);
  (void)DestroyRegistrationRefnum(s.refnum, 1);
  (void)DestroyUserEvent(s.userEvent);
  (void)DeallocOccur(s.occ);
  (void)DSDisposeHandle(reinterpret_cast<UHandle>(s.cases));
  ThEventDestroy(s.handBack);
}

void PostToEventStructure(benchmark::State &state) {
  EventStructure &s = gStructure;
  PrEQ *preq = ESysPrEQ(2);
  if (!preq || StartESysThreads(2) != kErrNone) {
    state.SkipWithError("no execution thread");
    return;
  }
  s.ds.Root()->code = uintptr_t(bench_event_struct_clump);
  DSField<uInt8>(s.ds.bytes, ZR_DS_EXEC_SYSTEM) = 2;
  EnQ(preq, s.ds.Root());  // the clump starts by waiting
  int32 value = 0;
  for (auto _ : state) {
    if (PostZRUserEvent(s.userEvent, &value) != kErrNone) {
      state.SkipWithError("post failed");
      return;
    }
    ThEventWait(s.handBack);
    ++value;
  }
}

void CondVarQueue(benchmark::State &state) {
  std::mutex lock;
  std::condition_variable toConsumer, toProducer;
  std::deque<int32> queue;
  bool taken = false, stop = false;
  std::thread consumer([&] {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      toConsumer.wait(hold, [&] { return !queue.empty() || stop; });
      if (stop) return;
      queue.pop_front();
      taken = true;
      toProducer.notify_one();
    }
  });
  int32 value = 0;
  for (auto _ : state) {
    std::unique_lock<std::mutex> hold(lock);
    queue.push_back(value++);
    toConsumer.notify_one();
    toProducer.wait(hold, [&] { return taken; });
    taken = false;
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    stop = true;
  }
  toConsumer.notify_one();
  consumer.join();
}

BENCHMARK(PostToEventStructure)->UseRealTime();
BENCHMARK(CondVarQueue)->UseRealTime();
}  // namespace

// One step of the event structure's clump: every queued event is taken
// and finished, then it waits on its occurrence again.
extern "C" uintptr_t BenchEventStructStep(QE *, ExecCtx *) {
  EventStructure &s = gStructure;
  for (;;) {
    EventRec *rec = nullptr;
    const int32 which = GetEventRTData(gCaller, &s.info, s.queueId, &rec, kDynKey, s.handler);
    if (which != 1) break;
    (void)EventStructDone(s.queueId, rec, 0, 0, 0, nullptr);
    ThEventSignal(s.handBack);
  }
  (void)OnOccurrence(s.handler, 0);
  return 0;
}

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!StartExecManagers()) return 1;
  if (EventOracle::Init() != kErrNone || InitEventRefnumJars() != kErrNone || InitExec() != kErrNone) return 1;
  if (!SetUpStructure(gStructure)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("user event to an event structure / condition-variable queue ratio",
                      "PostToEventStructure/real_time", "CondVarQueue/real_time", 3.0);
  FinishExec();
  TearDownStructure(gStructure);
  DisposeEventRefnumJars();
  EventOracle::Uninit();
  return 0;
}
