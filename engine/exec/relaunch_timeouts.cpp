// The time-out path of relaunch records. Each arming of a record's handler
// belongs to one generation: the handler's argument is the generation's
// number, which this table maps to the record and the time-out callback
// given at creation. A record's wait that armed the handler hands the next
// wait a new generation (RelaunchReset): the table entry moves to the new
// number and the handler is bound again with it, so that a callback already
// under way finds its generation gone or outdated. A callback still queued
// for the old arming never runs: the waker that ends a wait withdraws the
// handler (RelaunchFireLocked), and a time-out that ends it was that
// callback. The generation also travels to the stop-wait routines
// (RelaunchTimeoutGeneration), which fire the waiter only while it is still
// that generation's wait.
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

// A generation number neither 0 nor in use. The lock is held.
uInt32 NextFreeGeneration() {
  uInt32 generation;
  do {
    gLastGeneration = (gLastGeneration + 1) & kGenerationMask;
    generation = gLastGeneration;
  } while (generation == 0 || gGenerations.count(generation));
  return generation;
}

uInt32 NewGeneration(RelaunchRec *record, RelaunchTimeoutProc timeout) {
  std::lock_guard<std::mutex> hold(gGenerationsLock);
  const uInt32 generation = NextFreeGeneration();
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
  const uInt32 old = RelaunchGeneration(record);
  uInt32 made;
  {
    std::lock_guard<std::mutex> hold(gGenerationsLock);
    made = NextFreeGeneration();
    auto node = gGenerations.extract(old);
    if (node.empty()) {
      gGenerations[made] = {record, nullptr};  // an earlier renewal failed: time-outs do nothing
    } else {
      node.key() = made;
      gGenerations.insert(std::move(node));
    }
  }
  // The handler stays bound to the record's occurrence; only its argument
  // changes. On failure the record keeps a handler of no generation, whose
  // callbacks do nothing.
  if (MgErr err = BindOccurHdlr(record->handler, record->occurrence, TimedOut,
                                reinterpret_cast<void *>(uintptr_t(made)))) {
    (void)DropGeneration(made);
    return err;
  }
  *generation = made;
  return kErrNone;
}

void RelaunchDropHandler(RelaunchRec *record) {
  if (!record->handler) return;
  DropGeneration(RelaunchGeneration(record));
  DeallocOccurHdlr(record->handler);
  record->handler = 0;
}

uInt32 RelaunchTimeoutGeneration(void) { return tTimeoutGeneration; }
