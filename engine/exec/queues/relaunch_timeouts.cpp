// The time-out path of relaunch records. Each arming of a record's handler
// belongs to one generation: the handler's argument is the generation's
// number, which this table maps to the record and the time-out callback
// given at creation. A record's wait that armed the handler hands the next
// wait a new generation (RelaunchReset): the table entry moves to the new
// number, so that a callback already under way finds its generation gone or
// outdated, and the handler takes the new number when a wait arms it
// (RelaunchArmHandler), in the same hold of the occurrence lock as the
// arming. Until then it keeps the old number, whose callbacks find
// nothing. A callback still queued for the old arming never runs: the
// waker that ends a wait withdraws the handler (RelaunchFireLocked), and a
// time-out that ends it was that callback. The generation also travels to the stop-wait routines
// (RelaunchTimeoutGeneration), which fire the waiter only while it is still
// that generation's wait. A callback under way holds its record in use
// until it returns, and the record's disposal waits for that
// (RelaunchGenerationDropForDisposal): the handler's disposal takes back a
// queued callback but does not wait for one that runs.
#include "exec/queues/relaunch_generations.h"
#include "zr/relaunch.h"

namespace {
thread_local uInt32 tTimeoutGeneration = 0;

void TimedOut(void *argument) {
  const uInt32 generation = uInt32(uintptr_t(argument));
  RelaunchGenerationEntry entry;
  RelaunchGenerationUse use;
  if (!RelaunchGenerationFindAndUse(generation, &entry, &use)) return;
  if (entry.timeout && RelaunchGeneration(entry.record) == generation) {
    const uInt32 outer = tTimeoutGeneration;
    tTimeoutGeneration = generation;
    (void)entry.timeout(entry.record);
    tTimeoutGeneration = outer;
  }
  RelaunchGenerationEndUse(&use);
}
}  // namespace

MgErr RelaunchMakeHandler(RelaunchRec *record, RelaunchTimeoutProc timeout, uInt32 *generation) {
  const uInt32 made = RelaunchGenerationAdd({record, timeout});
  if (!made) return kErrMemFull;
  record->handler = AllocOccurHdlr(record->occurrence, TimedOut, reinterpret_cast<void *>(uintptr_t(made)));
  if (!record->handler) {
    RelaunchGenerationDrop(made);
    return kErrMemFull;
  }
  *generation = made;
  return kErrNone;
}

MgErr RelaunchRenewGeneration(RelaunchRec *record, uInt32 *generation) {
  const uInt32 made = RelaunchGenerationMove(RelaunchGeneration(record), record);
  if (!made) return kErrMemFull;
  *generation = made;
  return kErrNone;
}

MgErr RelaunchArmHandler(RelaunchRec *record) {
  // The handler stays bound to the record's occurrence; only its argument
  // changes, to the generation of the wait being armed.
  return OnOccurrenceWithArgument(record->handler, reinterpret_cast<void *>(uintptr_t(RelaunchGeneration(record))));
}

void RelaunchDropHandler(RelaunchRec *record) {
  if (!record->handler) return;
  RelaunchGenerationDropForDisposal(RelaunchGeneration(record), record);
  DeallocOccurHdlr(record->handler);
  record->handler = 0;
}

uInt32 RelaunchTimeoutGeneration(void) { return tTimeoutGeneration; }
