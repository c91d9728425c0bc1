// Timed occurrences and the timer thread.
//
// The timed list holds occurrences sorted by fire time (compared with
// MillisecCmp, so the order holds across the wrap of the millisecond
// clock); the time-out heap holds the handlers' deadlines. The timer thread
// sleeps on a timed event until the earlier of the timed list's head and
// the earliest deadline; every change that brings either forward re-arms
// it from the changing thread. Due
// occurrences are fired one at a time with no lock held, so a callback
// that runs inside the firing may set timed occurrences itself.
#include <atomic>
#include <chrono>
#include <thread>

#include "manager/occurrences/occurrence_internal.h"
#include "zr/debug.h"
#include "zr/time.h"

namespace {
// How long shutdown waits for the timer thread (it needs at most a few
// milliseconds unless a callback holds it).
constexpr int32 kStopWaitMs = 1000;
constexpr int32 kStopPollMs = 10;

bool Earlier(uInt32 a, uInt32 b) { return MillisecCmp(a, b) < 0; }

// Timer lock held.
void UnlinkTimed(OccTimedNode *node) {
  for (OccTimedNode **link = &gOcc.timedList; *link; link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      break;
    }
  }
  node->next = nullptr;
  node->time = 0;
}

// Before the first entry whose time is not earlier, so occurrences set to
// the same time fire the last set first.
void InsertTimed(OccTimedNode *node, uInt32 time) {
  OccTimedNode **link = &gOcc.timedList;
  while (*link && Earlier((*link)->time, time)) link = &(*link)->next;
  node->time = time;
  node->next = *link;
  *link = node;
}

void MoveTimed(OccTimedNode *node, uInt32 time) {
  OccTimedNode *predecessor = nullptr;
  for (OccTimedNode *n = gOcc.timedList; n && n != node; n = n->next) predecessor = n;
  OccTimedNode *successor = node->next;
  if (predecessor && MillisecCmp(predecessor->time, time) <= 0 && successor && MillisecCmp(successor->time, time) > 0) {
    node->time = time;
    return;
  }
  UnlinkTimed(node);
  InsertTimed(node, time);
}

struct Head {
  OccTimedNode *node;
  uInt32 time;
  bool operator!=(const Head &o) const { return node != o.node || time != o.time; }
};
Head TimedHead() { return {gOcc.timedList, gOcc.timedList ? gOcc.timedList->time : 0}; }

int32 TimerThread(void *) {
  const int32 level = gOcc.hardWaitVeryHigh       ? kThPriHigh
                      : gOcc.hardWaitTimeCritical ? kThPriVeryHigh
                                                  : kThPriTimeCritical;
  (void)ThThreadSetPriority(ThThreadGetCurrent(), level);
  // The wake time is not cleared here: a time set before this thread got
  // going must still count.
  while (!__atomic_load_n(&gOcc.timerStop, __ATOMIC_ACQUIRE)) {
    ThTmoEventWait(gOcc.timerEvent);
    if (__atomic_load_n(&gOcc.timerStop, __ATOMIC_ACQUIRE)) break;
    // While another thread fires, the head may stay due; do not spin.
    if (!OccurTimerRearm()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  __atomic_store_n(&gOcc.timerRunning, 0, __ATOMIC_RELEASE);
  return 0;
}
}  // namespace

MgErr OccurAtTime(Occurrence occ, uInt32 time) {
  if (!__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return kErrArg;
  if (time == 0) time = 1;
  bool headChanged;
  {
    ThMutexLock hold(gOcc.timerMutex);
    OccRecord *o = OccFind(occ);
    if (!o) return kErrArg;
    const Head before = TimedHead();
    if (!o->timed.time)
      InsertTimed(&o->timed, time);
    else if (o->timed.time != time)
      MoveTimed(&o->timed, time);
    headChanged = TimedHead() != before;
  }
  if (headChanged) OccurTimerRearm();
  return kErrNone;
}

MgErr OccurCancelTime(Occurrence occ) {
  if (!__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return kErrArg;
  bool wasHead = false;
  {
    ThMutexLock hold(gOcc.timerMutex);
    OccRecord *o = OccFind(occ);
    if (!o) return kErrArg;
    if (o->timed.time) {
      wasHead = gOcc.timedList == &o->timed;
      UnlinkTimed(&o->timed);
    }
  }
  if (wasHead) OccurTimerRearm();
  return kErrNone;
}

namespace {
// Set while a thread fires due occurrences. One thread at a time fires, so
// occurrences fire in list order; a call that finds another firing (on
// another thread, or further out on its own, from inside a callback)
// leaves the work to it.
std::atomic<bool> gFiring{false};

bool HeadIsDue() {
  ThMutexLock hold(gOcc.timerMutex);
  return gOcc.timedList && MillisecCmp(gOcc.timedList->time, MilliSecs()) <= 0;
}
}  // namespace

// Fires the due occurrences, each after taking it off the list and
// releasing the timer lock, so that their callbacks may set times. Returns
// false when another firing was under way.
bool OccurFireDueTimes(void) {
  for (;;) {
    bool idle = false;
    if (!gFiring.compare_exchange_strong(idle, true)) return false;
    for (;;) {
      Occurrence due = 0;
      {
        ThMutexLock hold(gOcc.timerMutex);
        OccTimedNode *head = gOcc.timedList;
        if (head && MillisecCmp(head->time, MilliSecs()) <= 0) {
          due = head->cookie;
          UnlinkTimed(head);
        }
      }
      if (!due) break;
      (void)Occur(due);
    }
    gFiring.store(false);
    // A caller that came while this thread was firing left its work here.
    if (!HeadIsDue()) return true;
  }
}

bool OccurTimerRearm(void) {
  const bool fired = OccurFireDueTimes();
  OccurProcessTimeouts();
  // The wake time is computed and set under both list locks, so the last
  // time set always reflects both heads as they are.
  ThMutexLock timer(gOcc.timerMutex);
  ThMutexLock timeouts(gOcc.timeoutMutex);
  const uInt32 a = gOcc.timedList ? gOcc.timedList->time : 0;
  const uInt32 b = OccEarliestTimeout();
  const uInt32 next = !a ? b : !b ? a : Earlier(b, a) ? b : a;
  ThTmoEventSetTime(gOcc.timerEvent, next);
  return fired;
}

MgErr OccTimerStart(void) {
  gOcc.timerStop = 0;
  gOcc.timerRunning = 1;
  if (ThTmoEventCreate(&gOcc.timerEvent, 0) != kErrNone) return kErrMemFull;
  if (ThThreadCreate(&gOcc.timerThread, TimerThread, nullptr) != kErrNone) {
    ThTmoEventDestroy(gOcc.timerEvent);
    gOcc.timerEvent = nullptr;
    gOcc.timerRunning = 0;
    return kErrMemFull;
  }
  return kErrNone;
}

bool OccTimerStop(void) {
  __atomic_store_n(&gOcc.timerStop, 1, __ATOMIC_RELEASE);
  // Any nonzero time that differs from the stored one wakes the thread at
  // once; 0 would mean no time at all.
  uInt32 wake = MilliSecs() + 1;
  if (wake == 0) wake = 1;
  ThTmoEventSetTime(gOcc.timerEvent, wake);
  for (int32 waited = 0; __atomic_load_n(&gOcc.timerRunning, __ATOMIC_ACQUIRE); waited += kStopPollMs) {
    if (waited >= kStopWaitMs) {
      DPrintf("EndOccurrences: the timer thread did not stop; left running");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
  }
  ThThreadDestroy(gOcc.timerThread);
  ThTmoEventDestroy(gOcc.timerEvent);
  gOcc.timerThread = nullptr;
  gOcc.timerEvent = nullptr;
  return true;
}
