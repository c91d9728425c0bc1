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
#include "zr/ui_services.h"

namespace {
constexpr int32 kEntryWords = 3;
constexpr int32 kEntrySize = kEntryWords * 4;
constexpr int32 kGrowth = 4;  // entries
constexpr int32 kIdleTimerId = -2;
constexpr int32 kTimerIdOffset = 16;  // of the event's data

struct TimerEntry {
  WindHandle window;
  uInt32 due;
  int32 id;
};

UHandle gTable;
Occurrence gOccurrence;
OccurHdlr gHandler;
ThMutex *gMutex;
WIdleTimerHook gIdleHook;

int32 Count() {
  int32 count;
  std::memcpy(&count, *gTable, 4);
  return count;
}

void SetCount(int32 count) { std::memcpy(*gTable, &count, 4); }

uInt8 *EntryAt(int32 index) { return *gTable + 4 + index * kEntrySize; }

TimerEntry Read(int32 index) {
  TimerEntry e;
  std::memcpy(&e, EntryAt(index), kEntrySize);
  return e;
}

void Write(int32 index, const TimerEntry &e) { std::memcpy(EntryAt(index), &e, kEntrySize); }

void RemoveAt(int32 index) {
  const int32 count = Count();
  std::memmove(EntryAt(index), EntryAt(index + 1), size_t(count - index - 1) * kEntrySize);
  SetCount(count - 1);
}

// Under the mutex: sets the occurrence to the due time of the next timer.
void ArmForNext() {
  const int32 count = Count();
  if (count > 0 && OccurAtTime(gOccurrence, Read(count - 1).due) != kErrNone) DWarn("WTimer: OccurAtTime failed");
}

// A null window is reported and stands for the root window; -1 and -2 are
// kept as they are, the event queue delivers them.
WindHandle ResolveWindow(WindHandle window) {
  if (window != 0) return window;
  DWarn("WTimer: null window");
  return kRootWindow;
}

void FireNegative(int32 id) {
  if (id != kIdleTimerId) {
    DWarn("timerId= %ld", long(id));
    return;
  }
  if (gIdleHook) gIdleHook();
  HideTipStrip();
}

void CheckTimersHandler(void *) { (void)WCheckTimers(); }
}  // namespace

int32 WStartTimer(WindHandle window, int32 delay, int32 id) {
  if (window != kRootWindow && !ThIsMainThread()) DWarn("WStartTimer called off the main thread");
  if (!gTable) return 0;
  ThMutexLock lock(gMutex);
  window = ResolveWindow(window);
  const uInt32 due = MilliSecs() + uInt32(delay);
  const int32 count = Count();
  for (int32 i = 0; i < count; ++i) {
    const TimerEntry e = Read(i);
    if (e.window == window && e.id == id) return 0;
  }
  // From the earliest entry towards the latest: the new one goes just after
  // the first entry due later, so it fires after those due at its time.
  int32 at = 0;
  for (int32 i = count - 1; i >= 0; --i) {
    if (MillisecCmp(Read(i).due, due) > 0) {
      at = i + 1;
      break;
    }
  }
  if (count % kGrowth == 0 && AZSetHandleSize(gTable, 4 + (count + kGrowth) * kEntrySize) != kErrNone) {
    DWarn("WStartTimer: the timer table could not grow");
    return 0;  // nothing was started
  }
  std::memmove(EntryAt(at + 1), EntryAt(at), size_t(count - at) * kEntrySize);
  Write(at, TimerEntry{window, due, id});
  SetCount(count + 1);
  if (at == count) ArmForNext();
  return 1;
}

int32 WKillTimer(WindHandle window, int32 id) {
  if (!gTable) return 0;
  ThMutexLock lock(gMutex);
  window = ResolveWindow(window);
  for (int32 i = Count() - 1; i >= 0; --i) {
    const TimerEntry e = Read(i);
    if (e.window != window || (id != -1 && e.id != id)) continue;
    RemoveAt(i);
    if (OnOccurrence(gHandler, 0) != kErrNone) DWarn("WKillTimer: the handler could not be armed");
    ArmForNext();
    return 1;
  }
  return 0;
}

int32 WCheckTimers(void) {
  if (!gTable) return 0;
  WEventRec event{};
  event.kind = kEvtTimer;
  event.source = kEventSourceEngine;
  int32 fired = 0;
  ThMutexAcquire(gMutex);
  const uInt32 now = MilliSecs();
  while (Count() > 0 && MillisecCmp(Read(Count() - 1).due, now) <= 0) {
    const TimerEntry e = Read(Count() - 1);
    ++fired;
    event.window = e.window;
    std::memcpy(event.data + kTimerIdOffset, &e.id, 4);
    RemoveAt(Count() - 1);
    ThMutexRelease(gMutex);
    if (e.id < 0) {
      FireNegative(e.id);
    } else if (WPostEventDefaultStamp(&event, 0, kLevelAnyDepth) != kErrNone) {
      DWarn("WCheckTimers: the timer event was not posted");
    }
    ThMutexAcquire(gMutex);
  }
  if (OnOccurrence(gHandler, 1) != kErrNone) DWarn("WCheckTimers: the handler could not be armed");
  ArmForNext();
  ThMutexRelease(gMutex);
  return fired;
}

void WSetIdleTimerHook(WIdleTimerHook hook) { gIdleHook = hook; }

MgErr WTimerInit(void) {
  if (gTable || gOccurrence || gHandler || gMutex) DWarn("WTimerInit: the timers exist already");
  gTable = AZNewHClr(4 + kGrowth * kEntrySize);
  if (!gTable) return kErrMemFull;
  if (MgErr err = ThMutexCreate(&gMutex, nullptr)) {
    WTimerTerm();
    return err;
  }
  gOccurrence = AllocOccur();
  gHandler = gOccurrence ? AllocOccurHdlr(gOccurrence, CheckTimersHandler, nullptr) : 0;
  if (!gHandler || OnOccurrence(gHandler, 1) != kErrNone) {
    WTimerTerm();
    return kErrMemFull;
  }
  return kErrNone;
}

void WTimerTerm(void) {
  if (gHandler) (void)DeallocOccurHdlr(gHandler);
  if (gMutex) (void)ThMutexDestroy(gMutex);
  if (gOccurrence) (void)DeallocOccur(gOccurrence);
  if (gTable) (void)AZDisposeHandle(gTable);
  gHandler = 0;
  gMutex = nullptr;
  gOccurrence = 0;
  gTable = nullptr;
}
