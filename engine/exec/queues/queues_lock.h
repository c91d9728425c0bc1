// A scoped hold of an engine lock taken inline, for the paths of every
// queue transfer and wait (relaunch records, waiter lists and units), and
// for the occurrence lock where a firing, an arming and the servicing of a
// list meet: ThMutexLock calls the exported ThMutexAcquire and
// ThMutexRelease, which cost a call through the library's table each.
//
// These paths hold a lock for some tens of instructions, while a thread
// that finds it taken and sleeps costs a sleep and a wake-up, two system
// calls each. Worse, a release hands the lock to the thread that sleeps
// on it: until that thread gets a processor the lock stays taken, and the
// releaser, back for its next transfer a moment later, sleeps in turn.
// On a busy machine a producer and a consumer then pass the lock to each
// other through the scheduler on every transfer. So the acquire first
// tries a few times to take a lock that is free, then gives its processor
// away a few times (the holder may be waiting for one), and only then
// waits for it.
//
// While it tries, the acquire reads the lock's word only now and then,
// with twice as many pauses between two reads each time, up to a bound:
// every read pulls the word's line away from the holder, whose release
// and next take then miss, so a loser that reads continuously slows the
// winner. Backing off lets the holder run a few transfers on its own
// processor, much as a mutex whose loser sleeps does.
#pragma once

#include "manager/threads/thread_internal.h"
#include "zr/prefetch.h"

// Reads of the lock's word before an acquire yields, the pauses before
// the first read and at most between two, and yields before it waits.
constexpr int32 kQueuePathTries = 12;
constexpr int32 kQueuePathFirstPauses = 1;
constexpr int32 kQueuePathMostPauses = 64;
constexpr int32 kQueuePathYields = 50;

inline bool QueuePathTryTake(ThMutex *m) {
  int32 free = -1;
  return __atomic_load_n(&m->count, __ATOMIC_RELAXED) == -1 &&
         __atomic_compare_exchange_n(&m->count, &free, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED);
}

// A lock found taken: the tries, the yields, then the wait; out of line,
// so that the free lock's take is built into every path.
[[gnu::noinline]] inline void QueuePathAcquireContended(ThMutex *m) {
  int32 pauses = kQueuePathFirstPauses;
  for (int32 i = 0; i < kQueuePathTries; ++i) {
    for (int32 p = 0; p < pauses; ++p) __builtin_ia32_pause();
    if (QueuePathTryTake(m)) return;
    if (pauses < kQueuePathMostPauses) pauses *= 2;
  }
  for (int32 i = 0; i < kQueuePathYields; ++i) {
    platform::OsThreadSleep(0);  // gives the processor away
    if (QueuePathTryTake(m)) return;
  }
  ThMutexAcquireInline(m);
}

// The take of a free lock reads its word, then swaps it: a read of the
// line that the other side of a transfer wrote last brings it over shared,
// and the swap must then ask for it again, to own it. Asking for it owned
// from the start makes that one passage of the line instead of two.
inline void QueuePathAcquire(ThMutex *m) {
  if (!m) return;
  if (CanPrefetchForWrite()) PrefetchLineForWrite(&m->count);
  if (QueuePathTryTake(m)) [[likely]]
    return;
  QueuePathAcquireContended(m);
}

inline void QueuePathRelease(ThMutex *m) { ThMutexReleaseInline(m); }

class QueuePathLock {
 public:
  explicit QueuePathLock(ThMutex *m) : m_(m) { QueuePathAcquire(m_); }
  ~QueuePathLock() { QueuePathRelease(m_); }
  QueuePathLock(const QueuePathLock &) = delete;
  QueuePathLock &operator=(const QueuePathLock &) = delete;

 private:
  ThMutex *m_;
};
