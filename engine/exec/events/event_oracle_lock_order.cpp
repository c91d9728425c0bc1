// The event oracle's lock order: registration lock, queue-table lock, one
// queue's lock. Debug builds keep the ranks each thread holds and report
// a lock taken out of order; the order is what keeps producers, consumers
// and destroyers free of deadlock.
#include "exec/events/event_oracle_internal.h"
#include "zr/debug.h"

namespace evo {
namespace {
#ifndef NDEBUG
thread_local int32 tRanks = 0;
#endif
}  // namespace

void LockRanked(ThMutex *m, LockRank rank) {
#ifndef NDEBUG
  if (tRanks >> (rank - 1)) {
    DWarn("event oracle lock order: lock of rank %ld taken while ranks 0x%lx held", long(rank), long(tRanks));
  }
  tRanks |= 1 << (rank - 1);
#else
  (void)rank;
#endif
  ThMutexAcquire(m);
}

void UnlockRanked(ThMutex *m, LockRank rank) {
  ThMutexRelease(m);
#ifndef NDEBUG
  tRanks &= ~(1 << (rank - 1));
#else
  (void)rank;
#endif
}

int32 RanksHeld(void) {
#ifndef NDEBUG
  return tRanks;
#else
  return 0;
#endif
}

}  // namespace evo
