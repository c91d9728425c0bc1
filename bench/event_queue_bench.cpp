// The engine event queue with many events, as many documents on the
// command line make at start-up: the cost per event of 20 000 events over
// the cost per event of 1 000, for posting alone, for posting and then
// taking every event, and for the start-up path itself (the launch
// arguments posted as open requests, then delivered by the main loop's
// idle step to the root window). Each ratio must stay flat (goal: at most
// 1.5).
//
// Then an event posted on another thread until it runs on the main thread,
// which waits in a blocking main loop, against a condition-variable round
// trip between two threads (goal: at most 2 times its cost).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/condvar_round_trip.h"
#include "bench/ratio_main.h"
#include "zr/events.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/thread.h"

namespace {
constexpr int32 kFew = 1000;
constexpr int32 kMany = 20000;

// Open requests without a path, each told apart by its number: the queue
// frees an undelivered request's path when it is disposed, so the path
// slot must hold a path or nothing.
constexpr int32 kRequestNumberOffset = 28;

bool PostOpenRequests(benchmark::State &state, int32 count) {
  WEventRec event{};
  event.kind = kEvtOpenDocument;
  event.window = kRootWindow;
  event.SetPtr(kOpenDocPathOffset, nullptr);
  for (int32 i = 0; i < count; ++i) {
    event.SetI32(kRequestNumberOffset, i);
    if (WPostEvent(&event, 0, kLevelRoot) != kErrNone) {
      state.SkipWithError("a post failed");
      return false;
    }
  }
  return true;
}

// Each iteration makes a new queue, posts the events and disposes of it.
void EventQueuePost(benchmark::State &state) {
  const int32 count = int32(state.range(0));
  for (auto _ : state) {
    if (WEventQueueInit(1) != kErrNone) {
      state.SkipWithError("no event queue");
      break;
    }
    const bool posted = PostOpenRequests(state, count);
    (void)WEventQueueInit(0);
    if (!posted) break;
  }
}

// The same, then every event taken again in posting order.
void EventQueuePostAndTake(benchmark::State &state) {
  const int32 count = int32(state.range(0));
  for (auto _ : state) {
    if (WEventQueueInit(1) != kErrNone) {
      state.SkipWithError("no event queue");
      break;
    }
    const bool posted = PostOpenRequests(state, count);
    WEventRec event;
    int32 taken = 0;
    while (WGetNextEvent(&event)) ++taken;
    (void)WEventQueueInit(0);
    if (!posted) break;
    if (taken != count) {
      state.SkipWithError("events went missing");
      break;
    }
  }
}

// The root window's procedure here: an open request's path is disposed of
// (opening the document is not what is measured).
int32 gOpened;
int32 DisposeOpenRequest(WEventRec *event, intptr_t) {
  if (event->kind != kEvtOpenDocument) return 0;
  Path path = static_cast<Path>(event->GetPtr(kOpenDocPathOffset));
  FDestroyPath(&path);
  ++gOpened;
  return 0;
}

// The launch arguments name range(0) documents; GetLaunchArgs posts their
// open requests, and the idle step's delivery hands them to the root
// window until the queue is empty.
void StartUpDocuments(benchmark::State &state) {
  const int32 count = int32(state.range(0));
  std::vector<std::string> names;
  names.reserve(size_t(count) + 1);
  names.emplace_back("zrbench");
  for (int32 i = 0; i < count; ++i) names.push_back("/documents/folder/document " + std::to_string(i) + ".vi");
  std::vector<char *> argv;
  for (std::string &name : names) argv.push_back(name.data());
  if (WEventQueueInit(1) != kErrNone) {
    state.SkipWithError("no event queue");
    return;
  }
  WSetEventProc(kRootWindow, DisposeOpenRequest);
  for (auto _ : state) {
    gOpened = 0;
    if (GetLaunchArgs(int32(argv.size()), argv.data()) != kErrNone) {
      state.SkipWithError("the launch arguments were not posted");
      break;
    }
    while (WCountPendingEvents() > 0) WDispatchPendingEvents();
    if (gOpened != count) {
      state.SkipWithError("open requests went missing");
      break;
    }
  }
  WSetEventProc(kRootWindow, nullptr);
  (void)WEventQueueInit(0);
}

void EndLoop(intptr_t, intptr_t, intptr_t, intptr_t) { WQuitNestedMainLoop(); }

// Each iteration asks the partner thread to post, then runs the main loop
// until the posted call has run on this thread and ended the loop.
void EventFromAnotherThread(benchmark::State &state) {
  if (WEventQueueInit(1) != kErrNone) {
    state.SkipWithError("no event queue");
    return;
  }
  std::mutex mutex;
  std::condition_variable asked;
  int asks = 0;
  bool stop = false;
  std::thread partner([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      asked.wait(lock, [&] { return asks > 0 || stop; });
      if (stop) return;
      --asks;
      lock.unlock();
      // A lost post would leave the main loop waiting for ever.
      if (WPostCallEvent(EndLoop, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr) != kErrNone) std::abort();
      lock.lock();
    }
  });
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++asks;
    }
    asked.notify_one();
    WMainLoop(1, 1);
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  asked.notify_one();
  partner.join();
  (void)WEventQueueInit(0);
}

BENCHMARK(EventFromAnotherThread)->UseRealTime();
BENCHMARK(CondVarRoundTrip)->UseRealTime();
BENCHMARK(EventQueuePost)->Arg(kFew)->Arg(kMany);
BENCHMARK(EventQueuePostAndTake)->Arg(kFew)->Arg(kMany);
BENCHMARK(StartUpDocuments)->Arg(kFew)->Arg(kMany);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp =
                              [] {
                                if (MemInit() != kErrNone) return false;
                                ThInit();
                                return WInitWindowSystem() == kErrNone;
                              },
                          .printRatios = [](const RatioReporter &reporter) {
                            const std::string few = std::to_string(kFew), many = std::to_string(kMany);
                            const struct {
                              const char *label;
                              std::string name;
                            } ratios[] = {
                                {"posting events, cost per event at 20000 / at 1000", "EventQueuePost/"},
                                {"posting and taking events, cost per event at 20000 / at 1000",
                                 "EventQueuePostAndTake/"},
                                {"start-up with documents, cost per document at 20000 / at 1000",
                                 "StartUpDocuments/"},
                            };
                            for (const auto &r : ratios)
                              reporter.PrintPerItemRatio(r.label, r.name + many, kMany, r.name + few, kFew, 1.5);
                            reporter.PrintRatio(
                                "event posted on another thread until it runs / condition variable round-trip ratio",
                                "EventFromAnotherThread/real_time", "CondVarRoundTrip/real_time", 2.0);
                          }});
}
