// Posting to the engine event queue: the cost per event of posting 20 000
// events into an empty queue over the cost per event of posting 1 000, as
// many documents on the command line do at start-up. The queue's growth
// must keep that ratio flat (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/thread.h"

namespace {
// Each iteration makes a new queue, posts the events and disposes of it.
void EventQueuePost(benchmark::State &state) {
  const int32 count = int32(state.range(0));
  WEventRec event{};
  event.kind = kEvtOpenDocument;
  event.window = kRootWindow;
  for (auto _ : state) {
    if (WEventQueueInit(1) != kErrNone) {
      state.SkipWithError("no event queue");
      break;
    }
    for (int32 i = 0; i < count; ++i) {
      event.SetI32(16, i);
      if (WPostEventDefaultStamp(&event, 0, kLevelRoot) != kErrNone) {
        state.SkipWithError("a post failed");
        break;
      }
    }
    (void)WEventQueueInit(0);
  }
}

BENCHMARK(EventQueuePost)->Arg(1000)->Arg(20000);
}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (MemInit() != kErrNone) return 1;
  ThInit();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintPerItemRatio("posting events, cost per event at 20000 / at 1000", "EventQueuePost/20000", 20000,
                             "EventQueuePost/1000", 1000, 1.5);
  benchmark::Shutdown();
  return 0;
}
