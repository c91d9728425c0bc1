// The engine's thread layer: a table of 2048 thread records, the ThMutex
// lock that every engine lock is made of, thread events, timed events for
// timer threads and a few interlocked operations.
#pragma once

#include "zr/types.h"

struct ThThread;    // 'Thrd' record, one per engine-known thread
struct ThMutex;     // 'Mutx' lock: a counter and an auto-reset ThEvent
struct ThEvent;     // 'Evnt' event with a lock bit and a waiter count
struct ThTmoEvent;  // 'Evnt' event that also wakes at a stored time

typedef int32 (*ThThreadProc)(void *argument);

// Number of slots of the thread table; ThThreadGetIndex answers this value
// for a thread without a slot.
constexpr int32 kThMaxThreads = 2048;

// Priority levels of ThThreadSetPriority.
enum : int32 {
  kThPriBackground = 0,
  kThPriNormal = 1,
  kThPriHigh = 2,
  kThPriVeryHigh = 3,
  kThPriTimeCritical = 4,
};

struct ThPriorityLimits {
  int32 lowest;
  int32 highest;
  int32 normal;
};

// Threads.
ZR_EXPORT void ThInit(void);
ZR_EXPORT void ThFinish(void);
ZR_EXPORT [[nodiscard]] MgErr ThThreadCreate(ThThread **out, ThThreadProc procedure, void *argument);
ZR_EXPORT [[nodiscard]] MgErr ThAttachCurrentThread(ThThread **out);
ZR_EXPORT void ThThreadDestroy(ThThread *t);
ZR_EXPORT [[nodiscard]] MgErr ThThreadSetPriority(ThThread *t, int32 level);
ZR_EXPORT ThThread *ThThreadGetCurrent(void);
ZR_EXPORT Bool32 ThIsMainThread(void);
ZR_EXPORT int32 ThThreadGetIndex(ThThread *t);
ZR_EXPORT ThThread *ThThreadSetUserData(ThThread *t, uintptr_t word1, uintptr_t word2);
ZR_EXPORT uintptr_t ThThreadGetUserData(ThThread *t, uintptr_t *out1);
ZR_EXPORT Bool32 ThThreadIsRunning(ThThread *t);
ZR_EXPORT void ThGetPriorityLimits(ThPriorityLimits *limits);
ZR_EXPORT int32 ThGetProcessorCount(void);

// Locks. Acquire and release do nothing for a NULL mutex.
ZR_EXPORT [[nodiscard]] MgErr ThMutexCreate(ThMutex **out, const char *name);
ZR_EXPORT MgErr ThMutexDestroy(ThMutex *m);
ZR_EXPORT void ThMutexAcquire(ThMutex *m);
ZR_EXPORT void ThMutexRelease(ThMutex *m);

// Thread events.
ZR_EXPORT [[nodiscard]] MgErr ThEventCreate(ThEvent **out, void *ignored, int32 free);
ZR_EXPORT void ThEventDestroy(ThEvent *e);
ZR_EXPORT void ThEventWait(ThEvent *e);
ZR_EXPORT Bool32 ThEventSignal(ThEvent *e);
ZR_EXPORT Bool32 ThEventWaitTimed(ThEvent *e, int32 ms);
ZR_EXPORT Bool32 ThEventWaitPumping(ThEvent *e, int32 messages);
// ThEventWaitTimed as it is off the main thread, on any thread: only e, or
// the time running out, ends the wait; the main loop's wake event and the
// thread's messages do not. For waits that must last while the main thread
// has messages pending, which would end every ThEventWaitTimed at once.
Bool32 ThEventWaitTimedAlone(ThEvent *e, int32 ms);
// ThEventWait for a signal expected within moments: the caller first
// spins on e for up to spinNs nanoseconds, then sleeps as ThEventWait
// does. True when the spin took the signal, false when the wait slept.
Bool32 ThEventWaitSpinning(ThEvent *e, int32 spinNs);

// Timed events.
ZR_EXPORT [[nodiscard]] MgErr ThTmoEventCreate(ThTmoEvent **out, int32 signalled);
ZR_EXPORT void ThTmoEventDestroy(ThTmoEvent *e);
ZR_EXPORT void ThTmoEventSetTime(ThTmoEvent *e, uInt32 time);
ZR_EXPORT void ThTmoEventWait(ThTmoEvent *e);

// Other.
ZR_EXPORT uInt32 ThSleepUntil(uInt32 target, uInt32 now);
ZR_EXPORT void ThYield(int32 messages);
ZR_EXPORT Bool32 ThAtomicCmpXchg(int32 *word, int32 newValue, int32 expected);
ZR_EXPORT int32 ThAtomicXchg(int32 *word, int32 value);
ZR_EXPORT void ThAtomicCopy64(void *a, void *b, int32 store, ThMutex *m);

// RAII holder for engine code: acquires in the constructor, releases in the
// destructor.
class ThMutexLock {
 public:
  explicit ThMutexLock(ThMutex *m) : m_(m) { ThMutexAcquire(m_); }
  ~ThMutexLock() { ThMutexRelease(m_); }
  ThMutexLock(const ThMutexLock &) = delete;
  ThMutexLock &operator=(const ThMutexLock &) = delete;

 private:
  ThMutex *m_;
};
