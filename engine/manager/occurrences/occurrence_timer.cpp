// Timed occurrences and the timer thread.
//
// The timed heap holds the occurrences set to fire at a time (compared
// with MillisecCmp, so the order holds across the wrap of the millisecond
// clock); the time-out heap holds the handlers' deadlines. The timer thread
// sleeps on a timed event until the earlier of the two heaps' heads; every
// change that brings either forward re-arms it from the changing thread.
// Due occurrences are fired one at a time with no lock held, so a callback
// that runs inside the firing may set timed occurrences itself.
//
// Occurrences due at the same time fire as they would from a list sorted
// by time in which an occurrence is put in front of those set to the same
// time (so the last set fires first), and one set again to another time
// stays where it is when the new time still lies between the times of the
// occurrences before and after it (from the one before, inclusive, to the
// one after). Each order in the heap is a place in that list: an
// occurrence put in front gets a lower order than every other, one that
// stays a higher one.
#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "manager/occurrences/occurrence_internal.h"
#include "zr/debug.h"
#include "zr/time.h"

// What one timer thread shares with the stop that ends it: the stop
// request, and the thread's end, which the thread signals on an event that
// the stop waits for with a limit. Whoever comes second to the record's
// state frees it: a stop that gives up leaves it to the thread, which
// frees it as it leaves. Each thread has its own, so a thread left running
// never reads the stop request of a later one.
struct OccTimerRun {
  enum State : int32 { kRunning, kEnded, kAbandoned };
  std::atomic<bool> stop{false};
  std::atomic<int32> state{kRunning};
  ThEvent *ended = nullptr;  // signalled by the thread as it ends
};

namespace {
// How long shutdown waits for the timer thread, in ms (it needs at most a
// few milliseconds unless a callback holds it).
constexpr int32 kStopWaitMs = 1000;

void FreeRun(OccTimerRun *run) {
  if (run->ended) ThEventDestroy(run->ended);
  delete run;
}

bool Earlier(uInt32 a, uInt32 b) { return MillisecCmp(a, b) < 0; }

// Orders in the timed heap (timer lock held): in front of every other
// occurrence due at the same time, or behind every other.
int64 InFront() { return -OccHeapNextOrder(&gOcc.timed); }
int64 Behind() { return OccHeapNextOrder(&gOcc.timed); }

// The order of an occurrence set again, from its time to another. It
// stays where it is when the new time lies between the times of its
// neighbours, and goes in front of the occurrences due at its new time
// otherwise. The two differ only when the new time is earlier and the
// occurrence just before it is due at exactly the new time: staying, it
// fires after that one. Finding the occurrence just before it looks at
// the occurrences due no later than the new time.
int64 OrderWhenSetAgain(const OccHeapSlot &slot, uInt32 time) {
  const OccDeadline &own = OccHeapEntry(gOcc.timed, slot);
  if (!Earlier(time, own.deadline)) return InFront();
  bool dueThen = false, dueBetween = false;
  int32 before = 0;
  OccHeapVisitBefore(gOcc.timed, own, [&](const OccDeadline &e) {
    ++before;
    const int32 c = MillisecCmp(e.deadline, time);
    dueBetween = c > 0;
    dueThen |= c == 0;
    return !dueBetween;
  });
  const bool hasNext = before < gOcc.timed.count - 1;
  return dueThen && !dueBetween && hasNext ? Behind() : InFront();
}

struct Head {
  const OccHeapSlot *slot;
  uInt32 time;
  bool operator!=(const Head &o) const { return slot != o.slot || time != o.time; }
};
Head TimedHead() {
  const OccDeadline *first = OccHeapFirst(gOcc.timed);
  return first ? Head{first->slot, first->deadline} : Head{nullptr, 0};
}

int32 TimerThread(void *argument) {
  OccTimerRun *run = static_cast<OccTimerRun *>(argument);
  const int32 level = gOcc.hardWaitVeryHigh       ? kThPriHigh
                      : gOcc.hardWaitTimeCritical ? kThPriVeryHigh
                                                  : kThPriTimeCritical;
  (void)ThThreadSetPriority(ThThreadGetCurrent(), level);
  // The wake time is not cleared here: a time set before this thread got
  // going must still count.
  while (!run->stop.load(std::memory_order_acquire)) {
    ThTmoEventWait(gOcc.timerEvent);
    if (run->stop.load(std::memory_order_acquire)) break;
    // While another thread fires, the head may stay due; do not spin.
    if (!OccurTimerRearm()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (run->state.exchange(OccTimerRun::kEnded) == OccTimerRun::kAbandoned)
    FreeRun(run);
  else
    (void)ThEventSignal(run->ended);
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
    if (!o->timed.position)
      OccHeapSet(&gOcc.timed, &o->timed, time, InFront());
    else if (OccHeapEntry(gOcc.timed, o->timed).deadline != time)
      OccHeapSet(&gOcc.timed, &o->timed, time, OrderWhenSetAgain(o->timed, time));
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
    wasHead = o->timed.position == 1;
    OccHeapRemove(&gOcc.timed, &o->timed);
  }
  if (wasHead) OccurTimerRearm();
  return kErrNone;
}

namespace {
// Set while a thread fires due occurrences. One thread at a time fires, so
// occurrences fire in the heap's order; a call that finds another firing (on
// another thread, or further out on its own, from inside a callback)
// leaves the work to it.
std::atomic<bool> gFiring{false};

// Timer lock held.
bool HeadIsDueLocked() {
  const OccDeadline *first = OccHeapFirst(gOcc.timed);
  return first && MillisecCmp(first->deadline, MilliSecs()) <= 0;
}

bool HeadIsDue() {
  ThMutexLock hold(gOcc.timerMutex);
  return HeadIsDueLocked();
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
        if (HeadIsDueLocked()) {
          OccHeapSlot *head = OccHeapFirst(gOcc.timed)->slot;
          due = head->cookie;
          OccHeapRemove(&gOcc.timed, head);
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

namespace {
// The earlier of the two heads' times (0: neither heap has one).
uInt32 NextWakeTime(uInt32 timed, uInt32 timeout) {
  return !timed ? timeout : !timeout ? timed : Earlier(timeout, timed) ? timeout : timed;
}

// The wake time is computed and set under both list locks, so the last
// time set always reflects both heads as they are.
void SetWakeTime() {
  ThMutexLock timer(gOcc.timerMutex);
  ThMutexLock timeouts(gOcc.timeoutMutex);
  ThTmoEventSetTime(gOcc.timerEvent, NextWakeTime(TimedHead().time, OccEarliestTimeout()));
}

// Sets the wake time when neither head is due and no firing is under way,
// which a firing pass and a time-out pass would then find as well: true.
// False leaves everything as it was.
bool SetWakeTimeWhenNothingIsDue() {
  ThMutexLock timer(gOcc.timerMutex);
  ThMutexLock timeouts(gOcc.timeoutMutex);
  if (gFiring.load()) return false;
  const uInt32 timed = TimedHead().time, timeout = OccEarliestTimeout();
  const uInt32 now = MilliSecs();
  if ((timed && MillisecCmp(timed, now) <= 0) || (timeout && MillisecCmp(timeout, now) <= 0)) return false;
  ThTmoEventSetTime(gOcc.timerEvent, NextWakeTime(timed, timeout));
  return true;
}
}  // namespace

bool OccurTimerRearm(void) {
  // Most calls come from a time set or taken back ahead of its coming:
  // they hold the two list locks once instead of passing over both heaps
  // first.
  if (SetWakeTimeWhenNothingIsDue()) return true;
  const bool fired = OccurFireDueTimes();
  OccurProcessTimeouts();
  SetWakeTime();
  return fired;
}

MgErr OccTimerStart(void) {
  OccTimerRun *run = new (std::nothrow) OccTimerRun;
  if (!run) return kErrMemFull;
  if (ThEventCreate(&run->ended, nullptr, 0) != kErrNone || ThTmoEventCreate(&gOcc.timerEvent, 0) != kErrNone) {
    FreeRun(run);
    return kErrMemFull;
  }
  if (ThThreadCreate(&gOcc.timerThread, TimerThread, run) != kErrNone) {
    ThTmoEventDestroy(gOcc.timerEvent);
    gOcc.timerEvent = nullptr;
    FreeRun(run);
    return kErrMemFull;
  }
  gOcc.timerRun = run;
  return kErrNone;
}

void OccTimerAskToStop(void) {
  OccTimerRun *run = gOcc.timerRun;
  if (!run) return;
  run->stop.store(true, std::memory_order_release);
  // A time that has already come wakes the thread at once and lets its
  // wait return without sleeping on (a time still to come, even 1 ms away,
  // would keep it waiting for that time); 0 would mean no time at all, and
  // the millisecond before it has come as well.
  uInt32 wake = MilliSecs();
  if (wake == 0) wake = uInt32(-1);
  ThTmoEventSetTime(gOcc.timerEvent, wake);
}

bool OccTimerStop(void) {
  OccTimerRun *run = gOcc.timerRun;
  if (!run) return true;
  // Asked again: a time set since an earlier request may have sent the
  // thread back to sleep until then.
  OccTimerAskToStop();
  gOcc.timerRun = nullptr;
  // Not ThEventWaitTimed: on the main thread its wait would end with the
  // first message.
  if (!ThEventWaitTimedAlone(run->ended, kStopWaitMs) &&
      run->state.exchange(OccTimerRun::kAbandoned) != OccTimerRun::kEnded) {
    DPrintf("EndOccurrences: the timer thread did not stop; left running");
    return false;
  }
  // It has ended (its signal may still be on its way): the join only waits
  // for its return.
  ThThreadDestroy(gOcc.timerThread);
  ThTmoEventDestroy(gOcc.timerEvent);
  FreeRun(run);
  gOcc.timerThread = nullptr;
  gOcc.timerEvent = nullptr;
  return true;
}
