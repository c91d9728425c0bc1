// A scoped hold of an engine lock taken inline, for the paths of every
// queue transfer and wait (relaunch records, waiter lists, units and the
// factories' refnum lock): ThMutexLock calls the exported ThMutexAcquire
// and ThMutexRelease, which cost a call through the library's table each.
#pragma once

#include "manager/threads/thread_internal.h"

class QueuePathLock {
 public:
  explicit QueuePathLock(ThMutex *m) : m_(m) { ThMutexAcquireInline(m_); }
  ~QueuePathLock() { ThMutexReleaseInline(m_); }
  QueuePathLock(const QueuePathLock &) = delete;
  QueuePathLock &operator=(const QueuePathLock &) = delete;

 private:
  ThMutex *m_;
};
