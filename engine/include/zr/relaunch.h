// Relaunch records: one per node of compiled code that may have to wait
// (for an element, room in a queue or a notification). The record holds
// the waiting clump's queue element, a one-shot fired flag decided under
// the record's mutex, an occurrence that times the wait out (also the
// waiter's identifier in synchronisation records) and what the waker
// delivers. The layout is shared with compiled code, which allocates the
// record in its data space.
#pragma once

#include <cstddef>

#include "zr/exec_abi.h"
#include "zr/occurrences.h"
#include "zr/thread.h"
#include "zr/types.h"

struct RelaunchRec {
  int32 fired;            // 0 while waiting, 1 once a waker or the time-out took it
  Occurrence occurrence;  // times the wait out; the waiter's identifier
  OccurHdlr handler;      // runs the time-out callback
  QE *element;            // the waiting clump
  int32 reason;           // set by the waker
  int32 reason2;          // set with the reason by wake-all
  UHandle keyList;        // {i32 count, i32 keys} that the waiter accepts, or null
  int32 keyOrStatus;      // the key waited for; after waking, the status delivered
  void *dataBuffer;       // where a delivered value goes, or null
  int32 copyFlag;         // non-zero: the waiter receives a copy
  uInt32 state;           // bit 0 waiting, 1 time-out armed, 2 deciding, 3 timed, bits 4.. generation
  ThMutex *mutex;         // "relaunch data"
  int32 value;            // word delivered with the data
};
static_assert(sizeof(RelaunchRec) == 52);
static_assert(offsetof(RelaunchRec, occurrence) == 4 && offsetof(RelaunchRec, handler) == 8 &&
              offsetof(RelaunchRec, element) == 12 && offsetof(RelaunchRec, reason) == 16 &&
              offsetof(RelaunchRec, reason2) == 20 && offsetof(RelaunchRec, keyList) == 24 &&
              offsetof(RelaunchRec, keyOrStatus) == 28 && offsetof(RelaunchRec, dataBuffer) == 32 &&
              offsetof(RelaunchRec, copyFlag) == 36 && offsetof(RelaunchRec, state) == 40 &&
              offsetof(RelaunchRec, mutex) == 44 && offsetof(RelaunchRec, value) == 48);

// Bits of the state word.
enum : uInt32 {
  kRelaunchWaiting = 1,   // registered as a waiter; the clump must suspend
  kRelaunchArmed = 2,     // the wait was armed (or fired before): the next takes a new generation
  kRelaunchDeciding = 4,  // the waiting operation has not yet decided whether its clump suspends
  kRelaunchTimed = 8,     // the wait set its occurrence to fire at a time, which ending it cancels
  kRelaunchGenerationShift = 4,
};

// Answer of the waiting operations when the operation finished without
// waiting.
constexpr MgErr kErrCompletedWithoutWait = 1170;

// Reasons a relaunched clump finds in its record.
enum : int32 {
  kRelaunchDelivered = 0,  // reason 0: data, status or room delivered
  kRelaunchStopped = 1,    // reason 1, second reason 0: a stop-wait call (or the time-out) ended it
  kRelaunchReleased = 1,   // both reasons 1: its refnum was closed or the unit destroyed
};

// The time-out callback: called with the record when its occurrence fires
// while the wait is armed (the stop-wait routine of the wait).
typedef MgErr (*RelaunchTimeoutProc)(RelaunchRec *record);

// Slot 662: creates the mutex, the occurrence and the handler, then fills
// the record (not fired, no key list, reasons and value 0). 0, 2 without
// memory or the mutex's error; a failure leaves the record without objects.
extern "C" MgErr RelaunchInit(RelaunchRec *record, QE *element, int32 key, int32 copyFlag,
                              RelaunchTimeoutProc timeout, void *dataBuffer);
// Slots 663 and 664.
extern "C" void RelaunchLock(RelaunchRec *record);
extern "C" void RelaunchUnlock(RelaunchRec *record);
// Slot 665: frees the handler, the occurrence and the mutex and clears the
// key list word.
extern "C" MgErr RelaunchDispose(RelaunchRec *record);

// Fills the record for a new wait; the record's mutex is held. A record
// whose handler was armed by the previous wait moves to a new generation,
// so that a time-out of that wait still under way on its thread can no
// longer reach this one; the handler takes the new generation when the
// wait arms it. The record is deciding until the operation arms the wait
// (RelaunchArmWait). 0, or 2 when the new generation cannot be made.
[[nodiscard]] MgErr RelaunchReset(RelaunchRec *record, QE *element, int32 key, int32 copyFlag, void *dataBuffer,
                                  UHandle keyList);

// RelaunchBeginWait after an armed wait: RelaunchReset under the
// record's mutex.
[[nodiscard]] MgErr RelaunchBeginAfterArmed(RelaunchRec *record, QE *element, int32 key, int32 copyFlag,
                                            void *dataBuffer, UHandle keyList);

inline uInt32 RelaunchGeneration(const RelaunchRec *record) {
  return __atomic_load_n(&record->state, __ATOMIC_ACQUIRE) >> kRelaunchGenerationShift;
}
inline bool RelaunchIsWaiting(const RelaunchRec *record) {
  return __atomic_load_n(&record->state, __ATOMIC_ACQUIRE) & kRelaunchWaiting;
}

// Fills the record's fields for a new wait: not fired, reasons and value 0.
inline void RelaunchFill(RelaunchRec *record, QE *element, int32 key, int32 copyFlag, void *dataBuffer,
                         UHandle keyList) {
  record->dataBuffer = dataBuffer;
  record->keyOrStatus = key;
  record->keyList = keyList;
  record->fired = 0;
  record->copyFlag = copyFlag;
  record->element = element;
  record->reason = 0;
  record->reason2 = 0;
  record->value = 0;
}

// RelaunchReset for a waiting operation starting: under the record's
// mutex when the previous wait was armed. A previous wait that was never
// armed was never registered (or left every list before it ended) and set
// no time-out going: no other thread reaches the record, and the waker of
// an older wait reads only its generation, which this fill keeps. That
// common case is filled here, inline on the path of every transfer.
[[nodiscard]] inline MgErr RelaunchBeginWait(RelaunchRec *record, QE *element, int32 key, int32 copyFlag,
                                             void *dataBuffer, UHandle keyList) {
  const uInt32 state = __atomic_load_n(&record->state, __ATOMIC_RELAXED);
  if (state & kRelaunchArmed) return RelaunchBeginAfterArmed(record, element, key, copyFlag, dataBuffer, keyList);
  const uInt32 generationBits = state >> kRelaunchGenerationShift << kRelaunchGenerationShift;
  __atomic_store_n(&record->state, generationBits | kRelaunchDeciding, __ATOMIC_RELEASE);
  RelaunchFill(record, element, key, copyFlag, dataBuffer, keyList);
  return kErrNone;
}
// Only the waiting operation of the record's clump writes the state word
// (wakers only read it), so its bits change by a plain load and store.
inline void RelaunchSetWaiting(RelaunchRec *record, bool waiting) {
  const uInt32 state = __atomic_load_n(&record->state, __ATOMIC_RELAXED);
  const uInt32 changed = waiting ? state | kRelaunchWaiting : state & ~uInt32(kRelaunchWaiting);
  if (changed != state) __atomic_store_n(&record->state, changed, __ATOMIC_RELEASE);
}

// Fires the record, its mutex held: nothing when it is fired already, or
// when generation is not 0 and not the record's; otherwise sets fired, the
// status, value and reasons, and cancels the time-out, a callback queued
// for it included. True when fired here. *relaunch tells whether the
// caller relaunches the element (RelaunchSchedule) once the record's
// mutex is released: not while the waiting operation is still deciding,
// since its clump still runs; that operation relaunches the element
// itself when it arms the wait.
bool RelaunchFireLocked(RelaunchRec *record, int32 status, int32 value, int32 reason, int32 reason2,
                        uInt32 generation, bool *relaunch);
// Puts the record's element back on a run queue (none: nothing).
void RelaunchSchedule(RelaunchRec *record);

// RelaunchArmWait of a record that is waiting.
[[nodiscard]] MgErr RelaunchArmRegistered(RelaunchRec *record, int32 timeout);

// Arms the wait of a registered record (ArmWait) and ends its deciding:
// 1170 when it is not waiting; 0 when the clump suspends: either a waker
// fired the record already, and its element is relaunched here, or the
// handler is armed, with the occurrence set to fire at MilliSecs + timeout
// for a timeout of 0 or more (below 0: no limit), or fired at once while
// the element's data space is being reset. Only the waiting operation
// itself sets or clears the waiting bit: a record that is not waiting was
// never registered in this generation, so no waker can fire it or read
// its deciding bit, and it finishes inline without the mutex.
[[nodiscard]] inline MgErr RelaunchArmWait(RelaunchRec *record, int32 timeout) {
  const uInt32 state = __atomic_load_n(&record->state, __ATOMIC_ACQUIRE);
  if (state & kRelaunchWaiting) return RelaunchArmRegistered(record, timeout);
  if (state & kRelaunchDeciding)
    __atomic_store_n(&record->state, state & ~uInt32(kRelaunchDeciding), __ATOMIC_RELEASE);
  return kErrCompletedWithoutWait;
}

// The generation of the time-out being delivered on this thread, 0 when
// the time-out callback was called otherwise: the stop-wait routines pass
// it on, so that only the wait it was armed for is stopped.
uInt32 RelaunchTimeoutGeneration(void);
