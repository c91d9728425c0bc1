// The time-out path of relaunch records. Each handler of a record belongs
// to one generation: its argument is the generation's number, which this
// table maps to the record and the time-out callback given at creation. A
// record's wait that armed the handler hands the next wait a new handler
// of a new generation (RelaunchReset); disposing the old handler takes a
// callback still queued for it off its thread's list, and a callback
// already under way finds its generation gone or outdated. The generation
// also travels to the stop-wait routines (RelaunchTimeoutGeneration),
// which fire the waiter only while it is still that generation's wait.
#include <mutex>
#include <unordered_map>

#include "zr/relaunch.h"

namespace {
struct Generation {
  RelaunchRec *record;
  RelaunchTimeoutProc timeout;
};

std::mutex gGenerationsLock;
std::unordered_map<uInt32, Generation> gGenerations;
uInt32 gLastGeneration = 0;
thread_local uInt32 tTimeoutGeneration = 0;

constexpr uInt32 kGenerationMask = 0xFFFFFFFFu >> kRelaunchGenerationShift;

uInt32 NewGeneration(RelaunchRec *record, RelaunchTimeoutProc timeout) {
  std::lock_guard<std::mutex> hold(gGenerationsLock);
  uInt32 generation;
  do {
    gLastGeneration = (gLastGeneration + 1) & kGenerationMask;
    generation = gLastGeneration;
  } while (generation == 0 || gGenerations.count(generation));
  gGenerations[generation] = {record, timeout};
  return generation;
}

// Takes the generation out of the table; its callback, or null.
RelaunchTimeoutProc DropGeneration(uInt32 generation) {
  std::lock_guard<std::mutex> hold(gGenerationsLock);
  auto it = gGenerations.find(generation);
  if (it == gGenerations.end()) return nullptr;
  const RelaunchTimeoutProc timeout = it->second.timeout;
  gGenerations.erase(it);
  return timeout;
}

void TimedOut(void *argument) {
  const uInt32 generation = uInt32(uintptr_t(argument));
  Generation entry;
  {
    std::lock_guard<std::mutex> hold(gGenerationsLock);
    auto it = gGenerations.find(generation);
    if (it == gGenerations.end()) return;
    entry = it->second;
  }
  if (!entry.timeout || RelaunchGeneration(entry.record) != generation) return;
  const uInt32 outer = tTimeoutGeneration;
  tTimeoutGeneration = generation;
  (void)entry.timeout(entry.record);
  tTimeoutGeneration = outer;
}

MgErr BindHandler(RelaunchRec *record, RelaunchTimeoutProc timeout, uInt32 *generation) {
  const uInt32 made = NewGeneration(record, timeout);
  record->handler = AllocOccurHdlr(record->occurrence, TimedOut, reinterpret_cast<void *>(uintptr_t(made)));
  if (!record->handler) {
    DropGeneration(made);
    return kErrMemFull;
  }
  *generation = made;
  return kErrNone;
}
}  // namespace

MgErr RelaunchMakeHandler(RelaunchRec *record, RelaunchTimeoutProc timeout, uInt32 *generation) {
  return BindHandler(record, timeout, generation);
}

MgErr RelaunchRenewHandler(RelaunchRec *record, uInt32 *generation) {
  const RelaunchTimeoutProc timeout = DropGeneration(RelaunchGeneration(record));
  DeallocOccurHdlr(record->handler);
  record->handler = 0;
  return BindHandler(record, timeout, generation);
}

void RelaunchDropHandler(RelaunchRec *record) {
  if (!record->handler) return;
  DropGeneration(RelaunchGeneration(record));
  DeallocOccurHdlr(record->handler);
  record->handler = 0;
}

uInt32 RelaunchTimeoutGeneration(void) { return tTimeoutGeneration; }
