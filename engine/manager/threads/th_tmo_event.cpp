// Timed events: what a timer thread sleeps on. The event wakes its waiter
// when the stored wake time comes, or at once when someone signals it, so
// the waiter re-reads the time and sleeps on until the new one.
// ThTmoEventSetTime signals only when the new time comes before the one the
// waiter sleeps for (or it sleeps with no time): a time moved later or
// taken away lets the waiter wake at its old time, find the stored time
// changed and sleep on. A caller that sets a time and takes it away again
// and again (a caret's blink restarted at each key) then wakes no thread.
#include <cerrno>
#include <new>

#include "manager/threads/thread_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/thread.h"
#include "zr/time.h"

namespace {
// The stored time, noted as the time the waiter sleeps for.
uInt32 TakeSleepTarget(ThTmoEvent *e) {
  std::lock_guard<std::mutex> hold(e->section);
  e->sleepTarget = e->wakeTime;
  return e->wakeTime;
}
uInt32 ReadWakeTime(ThTmoEvent *e) {
  std::lock_guard<std::mutex> hold(e->section);
  return e->wakeTime;
}
}  // namespace

MgErr ThTmoEventCreate(ThTmoEvent **out, int32 signalled) {
  UPtr block = DSNewPClr(sizeof(ThTmoEvent));
  if (!block) {
    *out = nullptr;
    return kErrMemFull;
  }
  ThTmoEvent *e = new (block) ThTmoEvent();
  e->os = platform::OsEventCreate(signalled != 0);
  if (!e->os) {
    MgErr err = (errno == EMFILE || errno == ENFILE) ? kErrTooManyFiles : kErrMemFull;
    e->~ThTmoEvent();
    DSDisposePtr(reinterpret_cast<UPtr>(e));
    *out = nullptr;
    return err;
  }
  e->tag = kThEventTag;
  *out = e;
  return kErrNone;
}

void ThTmoEventDestroy(ThTmoEvent *e) {
  if (!e) return;
  if (e->tag != kThEventTag) {
    DWarn("Bad ThTmoEvent in ThTmoEventDestroy()");
    return;
  }
  e->tag = 0;
  if (!platform::OsEventClose(e->os)) DWarn("CloseHandle() failed in ThTmoEventDestroy()");
  e->~ThTmoEvent();
  DSDisposePtr(reinterpret_cast<UPtr>(e));
}

void ThTmoEventSetTime(ThTmoEvent *e, uInt32 time) {
  if (!e) return;
  bool wake;
  {
    std::lock_guard<std::mutex> hold(e->section);
    wake = e->wakeTime != time && time != 0 && (e->sleepTarget == 0 || MillisecCmp(time, e->sleepTarget) < 0);
    e->wakeTime = time;
  }
  if (wake) platform::OsEventSet(e->os);
}

// Returns when the wake time has come (up to 1 ms early: the sleep is cut
// by 1 ms so that a timer never fires late because of the clock's
// granularity) or when the event times out; a signal makes it look at the
// wake time again, and so does a sleep that ended at a time moved since.
void ThTmoEventWait(ThTmoEvent *e) {
  if (!e || e->tag != kThEventTag) DAbort("Bad ThTmoEvent in ThTmoEventWait()");
  for (;;) {
    const uInt32 time = TakeSleepTarget(e);
    const uInt32 now = MilliSecs();
    int timeout = -1;
    if (time != 0) {
      const int32 left = MillisecCmp(time, now);
      if (left <= 0) return;
      timeout = left > 1 ? left - 1 : left;
    }
    switch (platform::OsWaitAny(&e->os, 1, timeout, false, nullptr)) {
      case platform::WaitResult::kSignalled: continue;
      case platform::WaitResult::kTimeout:
        // A time moved later (or taken away) meanwhile did not signal.
        if (ReadWakeTime(e) != time) continue;
        return;
      default: DAbort("Wait for single object failed");
    }
  }
}
