// Window timers: one-shot timers by window and timer id, kept in one table
// sorted by due time with the latest first, so the next to fire is the last
// entry. No operating-system timer is used: one occurrence is set to fire
// at the earliest due time, and its handler, WCheckTimers, runs on the main
// thread, posts a timer event (kind 32) for every entry that is due and
// sets the occurrence for the next one. Timer id -2 of the root window
// belongs to the idle-timer hook and the tip strip.
//
// The table is an AZ handle: an i32 count, then entries of three i32 words
// (window, due time, id), with room for a multiple of four entries.
#include <cstring>

#include "ui/ui_internal.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/thread.h"
#include "zr/time.h"
#include "zr/tip_strip.h"
#include "zr/ui_services.h"

namespace {
constexpr int32 kTimerEntryWords = 3;
constexpr int32 kTimerEntrySize = kTimerEntryWords * 4;
constexpr int32 kTimerGrowth = 4;  // entries
constexpr int32 kIdleTimerId = -2;
constexpr int32 kTimerIdOffset = 16;  // of the event record: word 4, where the main event procedure reads it

struct TimerEntry {
  WindHandle window;
  uInt32 due;
  int32 id;
};

UHandle gTimerTable;
Occurrence gTimerOccurrence;
OccurHdlr gTimerHandler;
ThMutex *gTimerMutex;
WIdleTimerHook gIdleHook;

int32 TimerCount() {
  int32 count;
  std::memcpy(&count, *gTimerTable, 4);
  return count;
}

void SetTimerCount(int32 count) { std::memcpy(*gTimerTable, &count, 4); }

uInt8 *TimerEntryAt(int32 index) { return *gTimerTable + 4 + index * kTimerEntrySize; }

TimerEntry ReadTimer(int32 index) {
  TimerEntry e;
  std::memcpy(&e, TimerEntryAt(index), kTimerEntrySize);
  return e;
}

void WriteTimer(int32 index, const TimerEntry &e) { std::memcpy(TimerEntryAt(index), &e, kTimerEntrySize); }

void RemoveTimerAt(int32 index) {
  const int32 count = TimerCount();
  std::memmove(TimerEntryAt(index), TimerEntryAt(index + 1), size_t(count - index - 1) * kTimerEntrySize);
  SetTimerCount(count - 1);
}

// Under the mutex: sets the occurrence to the due time of the next timer.
void ArmForNextTimer() {
  const int32 count = TimerCount();
  if (count > 0 && OccurAtTime(gTimerOccurrence, ReadTimer(count - 1).due) != kErrNone) DWarn("WTimer: OccurAtTime failed");
}

// A null window is reported and stands for the root window; -1 and -2 are
// kept as they are, the event queue delivers them.
WindHandle ResolveTimerWindow(WindHandle window) {
  if (window != 0) return window;
  DWarn("WTimer: null window");
  return kRootWindow;
}

void FireNegativeTimer(int32 id) {
  if (id != kIdleTimerId) {
    DWarn("timerId= %ld", long(id));
    return;
  }
  if (gIdleHook) gIdleHook();
  (void)HideTipStrip();
}

void CheckTimersHandler(void *) { (void)WCheckTimers(); }
}  // namespace

int32 WStartTimer(WindHandle window, int32 delay, int32 id) {
  if (window != kRootWindow && !ThIsMainThread()) DWarn("WStartTimer called off the main thread");
  if (!gTimerTable) return 0;
  ThMutexLock lock(gTimerMutex);
  window = ResolveTimerWindow(window);
  const uInt32 due = MilliSecs() + uInt32(delay);
  const int32 count = TimerCount();
  for (int32 i = 0; i < count; ++i) {
    const TimerEntry e = ReadTimer(i);
    if (e.window == window && e.id == id) return 0;
  }
  // From the earliest entry towards the latest: the new one goes just after
  // the first entry due later, so it fires after those due at its time.
  int32 at = 0;
  for (int32 i = count - 1; i >= 0; --i) {
    if (MillisecCmp(ReadTimer(i).due, due) > 0) {
      at = i + 1;
      break;
    }
  }
  // The table keeps its room when timers end, so it grows only when full.
  const int32 needed = 4 + (count + 1) * kTimerEntrySize;
  if (AZGetHandleSize(gTimerTable) < needed &&
      AZSetHandleSize(gTimerTable, 4 + (count + kTimerGrowth) * kTimerEntrySize) != kErrNone) {
    // Nothing is started; the answer stays 1, since 0 means that the
    // window runs this timer already.
    DWarn("WStartTimer: the timer table could not grow");
    return 1;
  }
  std::memmove(TimerEntryAt(at + 1), TimerEntryAt(at), size_t(count - at) * kTimerEntrySize);
  WriteTimer(at, TimerEntry{window, due, id});
  SetTimerCount(count + 1);
  if (at == count) ArmForNextTimer();
  return 1;
}

int32 WKillTimer(WindHandle window, int32 id) {
  if (!gTimerTable) return 0;
  ThMutexLock lock(gTimerMutex);
  window = ResolveTimerWindow(window);
  for (int32 i = TimerCount() - 1; i >= 0; --i) {
    const TimerEntry e = ReadTimer(i);
    if (e.window != window || (id != -1 && e.id != id)) continue;
    RemoveTimerAt(i);
    // Arming puts the handler on the arming thread's list, and the checks
    // belong to the main thread. A kill from another thread leaves the
    // handler as it is: armed there, queued there, or running there and
    // re-armed by the check itself when it ends.
    if (ThIsMainThread() && OnOccurrence(gTimerHandler, 0) != kErrNone)
      DWarn("WKillTimer: the handler could not be armed");
    // The last timer gone, its time is taken back: a firing would find
    // nothing due.
    if (TimerCount() == 0) {
      if (OccurCancelTime(gTimerOccurrence) != kErrNone) DWarn("WKillTimer: OccurCancelTime failed");
    } else {
      ArmForNextTimer();
    }
    return 1;
  }
  return 0;
}

int32 WCheckTimers(void) {
  if (!gTimerTable) return 0;
  WEventRec event{};
  event.kind = kEvtTimer;
  event.source = kEventSourceEngine;
  int32 fired = 0;
  ThMutexAcquire(gTimerMutex);
  const uInt32 now = MilliSecs();
  while (TimerCount() > 0 && MillisecCmp(ReadTimer(TimerCount() - 1).due, now) <= 0) {
    const TimerEntry e = ReadTimer(TimerCount() - 1);
    ++fired;
    event.window = e.window;
    event.SetI32(kTimerIdOffset, e.id);
    RemoveTimerAt(TimerCount() - 1);
    ThMutexRelease(gTimerMutex);
    if (e.id < 0) {
      FireNegativeTimer(e.id);
    } else if (WPostEventDefaultStamp(&event, 0, kLevelAnyDepth) != kErrNone) {
      DWarn("WCheckTimers: the timer event was not posted");
    }
    ThMutexAcquire(gTimerMutex);
  }
  if (OnOccurrence(gTimerHandler, 1) != kErrNone) DWarn("WCheckTimers: the handler could not be armed");
  ArmForNextTimer();
  ThMutexRelease(gTimerMutex);
  return fired;
}

void WSetIdleTimerHook(WIdleTimerHook hook) { gIdleHook = hook; }

MgErr WTimerInit(void) {
  if (gTimerTable || gTimerOccurrence || gTimerHandler || gTimerMutex) DWarn("WTimerInit: the timers exist already");
  gTimerTable = AZNewHClr(4 + kTimerGrowth * kTimerEntrySize);
  if (!gTimerTable) return kErrMemFull;
  if (MgErr err = ThMutexCreate(&gTimerMutex, nullptr)) {
    WTimerTerm();
    return err;
  }
  gTimerOccurrence = AllocOccur();
  gTimerHandler = gTimerOccurrence ? AllocOccurHdlr(gTimerOccurrence, CheckTimersHandler, nullptr) : 0;
  if (!gTimerHandler || OnOccurrence(gTimerHandler, 1) != kErrNone) {
    WTimerTerm();
    return kErrMemFull;
  }
  return kErrNone;
}

void WTimerTerm(void) {
  if (gTimerHandler) (void)DeallocOccurHdlr(gTimerHandler);
  if (gTimerMutex) (void)ThMutexDestroy(gTimerMutex);
  if (gTimerOccurrence) (void)DeallocOccur(gTimerOccurrence);
  if (gTimerTable) (void)AZDisposeHandle(gTimerTable);
  gTimerHandler = 0;
  gTimerMutex = nullptr;
  gTimerOccurrence = 0;
  gTimerTable = nullptr;
}
