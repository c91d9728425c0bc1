// ThMutex: the lock every engine lock is made of.
//
// The count is -1 when the lock is free. Acquire increments it: the thread
// that moved it from -1 owns the lock; any other waits on the lock's event.
// Release decrements it: a result of 0 or more means someone has counted
// itself in and waits (or is about to), so the event is signalled and
// exactly one waiter passes. The event is created taken, so a waiter
// blocks until a release frees it; a release that comes before the waiter
// reaches its wait leaves the event free and the waiter passes at once.
// Without contention acquire and release are one interlocked operation
// each and no system call. Not recursive; only the owner releases.
#include "manager/threads/thread_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/thread.h"

MgErr ThMutexInitAt(ThMutex *m) {
  m->count = -1;
  if (MgErr err = ThEventCreate(&m->event, nullptr, 0)) {
    m->event = nullptr;
    return err;
  }
  m->tag = kThMutexTag;
  return kErrNone;
}

bool ThMutexFinishAt(ThMutex *m) {
  if (m->tag != kThMutexTag) {
    DWarn("bad mutex verifier in ThMutexDestroy");
    return false;
  }
  m->tag = 0;
  ThEventDestroy(m->event);
  return true;
}

MgErr ThMutexCreate(ThMutex **out, const char * /*name: documentation only*/) {
  ThMutex *m = reinterpret_cast<ThMutex *>(DSNewPClr(sizeof(ThMutex)));
  if (!m) {
    *out = nullptr;
    return kErrMemFull;
  }
  if (MgErr err = ThMutexInitAt(m)) {
    DSDisposePtr(reinterpret_cast<UPtr>(m));
    *out = nullptr;
    return err;
  }
  *out = m;
  return kErrNone;
}

MgErr ThMutexDestroy(ThMutex *m) {
  if (m && ThMutexFinishAt(m)) DSDisposePtr(reinterpret_cast<UPtr>(m));
  return kErrNone;
}

void ThMutexAcquire(ThMutex *m) { ThMutexAcquireInline(m); }

void ThMutexRelease(ThMutex *m) { ThMutexReleaseInline(m); }
