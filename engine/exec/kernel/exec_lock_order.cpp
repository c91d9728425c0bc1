// The one-lock rule of the execution engine's locks: a thread never takes
// a second entry-record, unit or run-queue lock while it holds one, which
// is what keeps these locks free of deadlock. Debug builds count the locks
// each thread holds and report a second one.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"

namespace {
#ifndef NDEBUG
thread_local int32 tHeld = 0;
#endif
}  // namespace

void ExecLockAcquire(ThMutex *m) {
  if (!m) return;
#ifndef NDEBUG
  if (tHeld > 0) DWarn("lock order: a second execution lock taken while %ld held", long(tHeld));
  ++tHeld;
#endif
  ThMutexAcquire(m);
}

void ExecLockRelease(ThMutex *m) {
  if (!m) return;
  ThMutexRelease(m);
#ifndef NDEBUG
  --tHeld;
#endif
}

int32 ExecLocksHeld(void) {
#ifndef NDEBUG
  return tHeld;
#else
  return 0;
#endif
}
