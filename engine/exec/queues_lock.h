// A scoped hold of an engine lock taken inline, for the paths of every
// queue transfer and wait (relaunch records, waiter lists, units and the
// factories' refnum lock): ThMutexLock calls the exported ThMutexAcquire
// and ThMutexRelease, which cost a call through the library's table each.
//
// These paths hold a lock for some tens of instructions, while a thread
// that finds it taken and sleeps costs a sleep and a wake-up, two system
// calls each: the acquire first tries a few times to take a lock that is
// free, and only then waits for it.
#pragma once

#include "manager/threads/thread_internal.h"

// Tries before an acquire waits.
constexpr int32 kQueuePathTries = 100;

inline void QueuePathAcquire(ThMutex *m) {
  if (!m) return;
  for (int32 i = 0; i < kQueuePathTries; ++i) {
    int32 free = -1;
    if (__atomic_load_n(&m->count, __ATOMIC_RELAXED) == -1 &&
        __atomic_compare_exchange_n(&m->count, &free, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
      return;
    __builtin_ia32_pause();
  }
  ThMutexAcquireInline(m);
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
