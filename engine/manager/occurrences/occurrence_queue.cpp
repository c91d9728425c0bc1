// The lock-free firing queue, for code that must take no lock.
//
// Each entry is one 64-bit word {in-use bit, cookie} that changes only by
// compare-and-swap, so an entry never shows the in-use bit with a cookie
// that is not (yet) its own. A producer publishes into the first free
// entry, or merges with an entry that already holds its occurrence (the
// firing that entry stands for has not happened yet, so it covers this one
// too). A drainer takes an entry by swapping it back to free, which only
// one drainer can do, and fires the cookie it took. Producers count
// themselves in before they look and out when they merge or give up, and
// drainers count out each entry they take, so the count is above 0
// whenever some entry waits, wherever in the queue it sits.
#include "manager/occurrences/occurrence_internal.h"

static_assert(__atomic_always_lock_free(sizeof(uInt64), nullptr));
static_assert(offsetof(OccQueue, entries) == 16);

namespace {
constexpr uInt64 kInUse = 1;
constexpr int32 kNearlyFull = 1013;

uInt64 EntryFor(Occurrence occ) { return uInt64(occ) << 32 | kInUse; }

// An entry near the end of the queue asks the countdown manager to drain
// soon.
void NoteEntryUsed(OccQueue *q, int32 index) {
  if (index < kNearlyFull) return;
  if (int32 *countdown = __atomic_load_n(&q->countdown, __ATOMIC_ACQUIRE))
    __atomic_store_n(countdown, 0, __ATOMIC_RELEASE);
}
}  // namespace

MgErr InterruptSafeOccur(Occurrence occ) {
  OccQueue *q = __atomic_load_n(&gOcc.queue, __ATOMIC_ACQUIRE);
  if (!q) return kErrNone;
  const uInt64 mine = EntryFor(occ);
  __atomic_add_fetch(&q->filled, 1, __ATOMIC_SEQ_CST);
  for (int32 i = 0; i < kOccQueueEntries; ++i) {
    uInt64 seen = __atomic_load_n(&q->entries[i], __ATOMIC_SEQ_CST);
    while (!(seen & kInUse)) {
      if (__atomic_compare_exchange_n(&q->entries[i], &seen, mine, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
        NoteEntryUsed(q, i);
        return kErrNone;
      }
    }
    if (seen == mine) {
      __atomic_sub_fetch(&q->filled, 1, __ATOMIC_SEQ_CST);
      NoteEntryUsed(q, i);
      return kErrNone;
    }
  }
  __atomic_sub_fetch(&q->filled, 1, __ATOMIC_SEQ_CST);
  return kErrOccurQueueFull;
}

void OccurDrainInterruptQueue(void) {
  OccQueue *q = __atomic_load_n(&gOcc.queue, __ATOMIC_ACQUIRE);
  if (!q || __atomic_load_n(&q->filled, __ATOMIC_SEQ_CST) <= 0) return;
  for (int32 i = 0; i < kOccQueueEntries; ++i) {
    uInt64 seen = __atomic_load_n(&q->entries[i], __ATOMIC_SEQ_CST);
    while (seen & kInUse) {
      if (__atomic_compare_exchange_n(&q->entries[i], &seen, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
        __atomic_sub_fetch(&q->filled, 1, __ATOMIC_SEQ_CST);
        (void)Occur(Occurrence(seen >> 32));
        break;
      }
    }
  }
}

void OccurSetCountdownCounter(int32 *counter) {
  if (OccQueue *q = __atomic_load_n(&gOcc.queue, __ATOMIC_ACQUIRE))
    __atomic_store_n(&q->countdown, counter, __ATOMIC_RELEASE);
}
