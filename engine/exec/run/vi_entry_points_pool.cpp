// The entry-point pool: instances of one VI, each a VI reference opened
// for calling with its own proxy caller, that threads outside the engine
// reserve, run and release.
//
// An instance is claimed by an interlocked exchange of its free flag, so
// reserving takes no lock. When every instance is reserved the pool grows,
// always on the main thread (the VI references are opened there): the main
// thread grows it directly, other threads post the growth and wait on the
// pool event, which a release signals when threads wait and a growth when
// it added an instance or met an error. At most 40 instances exist; beyond
// that a thread waits for a release. An error met while growing is kept as
// the pool error and answered by every later reservation. A thread holds
// the pool as a reservation from the moment it starts looking for an
// instance, so closing a pool wakes the threads still waiting (they give
// up) and leaves the disposal to the last of them or to the last release;
// the reserved instances are aborted. A posted growth holds the pool until
// the main thread has run it: the thread that posted it may have been
// served by a release meanwhile, and the pool closed, so the disposal of a
// closed pool waits for its posted growths too.
//
// The reservation count and the closing flag share one 64-bit word
// (holds). While the pool is open a release lets go with one compare and
// exchange of that word and takes no lock; the exchange fails once the
// closing flag is in the word, and from then on every hold is let go under
// the pool mutex, which the close also holds while it sets the flag. So
// the decision to dispose of a closed pool (no reservation and no posted
// growth left) is always taken under the mutex, by exactly one thread.
#include "exec/kernel/exec_internal.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/memory.h"
#include "zr/thread.h"
#include "zr/vi.h"
#include "zr/vi_entry_points.h"
#include "zr/vi_ref_param_table.h"
#include "zr/vi_refs.h"
#include "zr/vi_run.h"
#include "zr/vi_server_ops.h"

namespace {
constexpr uInt32 kOpenForCalling = 0xA00;

int32 Load(const int32 *word) { return __atomic_load_n(word, __ATOMIC_ACQUIRE); }
void Add(int32 *word, int32 delta) { __atomic_add_fetch(word, delta, __ATOMIC_ACQ_REL); }

// The holds word: the reservation count in its low half, the closing flag
// in its high half (the fields' order on this little-endian target).
constexpr uint64_t kOneHold = 1;
constexpr uint64_t kClosingHalf = uint64_t(1) << 32;
int32 HoldCount(uint64_t holds) { return int32(uint32_t(holds)); }
bool HoldsClosing(uint64_t holds) { return (holds >> 32) != 0; }
// The holds word as its two halves read one after the other: a first guess
// for a compare and exchange, which checks it. (A 64-bit atomic load goes
// through the x87 unit on this target, a slow path under emulation.) A
// closing flag seen here is set for good: the flag is never cleared.
uint64_t GuessHolds(const EPPool *pool) {
  const uint32_t count = uint32_t(__atomic_load_n(&pool->reservations, __ATOMIC_ACQUIRE));
  const uint32_t closing = uint32_t(__atomic_load_n(&pool->closing, __ATOMIC_ACQUIRE));
  return uint64_t(closing) << 32 | count;
}
// Adds delta to the reservation count unless the pool is closing: the
// holds word before, whose closing half says whether it was added.
uint64_t AddHoldUnlessClosing(EPPool *pool, int32 delta) {
  uint64_t holds = GuessHolds(pool);
  while (!HoldsClosing(holds) &&
         !__atomic_compare_exchange_n(&pool->holds, &holds,
                                      (holds & ~uint64_t(0xFFFFFFFF)) | uint32_t(HoldCount(holds) + delta), true,
                                      __ATOMIC_SEQ_CST, __ATOMIC_ACQUIRE)) {
  }
  return holds;
}

// The VI the pool's reference names; for a proxy caller, the VI of the data
// space it calls. The reference the pool was made from may be closed once
// the pool exists (a library client closes it at once): the first
// instance's own reference names the same VI.
VI *PoolVI(const EPPool *pool) {
  const ZRVIRef *ref = ResolveVIRef(pool->viRef);
  if (!ref && pool->count > 0) ref = ResolveVIRef(pool->instances[0].viRef);
  VI *vi = ref ? ref->vi : nullptr;
  if (vi && vi->kind == kVIKindProxyCaller && vi->dataSpace && *vi->dataSpace)
    if (UPtr proxied = DSField<UPtr>(*vi->dataSpace, ZR_DS_PROXIED)) vi = DSField<VI *>(proxied, ZR_DS_VI);
  return vi;
}

// Opens one more instance: 0, or 1026 with nothing left open.
MgErr OpenInstance(const EPPool *pool, EPInstance *instance) {
  VI *vi = PoolVI(pool);
  if (!vi) return kErrBadVIRef;
  uInt32 ref = 0;
  if (AppOpenVIRefByName(ThisAppRefId(), VIName(vi), kOpenForCalling, 0, 0, &ref, nullptr, 0) != kErrNone)
    return kErrBadVIRef;
  void *record = nullptr;
  if (VIRefGetVIParamTable(ref, &record) != kErrNone || !record) {
    (void)CloseVIRef(ref);
    return kErrBadVIRef;
  }
  instance->proxyCaller = record;
  instance->viRef = ref;
  return kErrNone;
}

void DisposePool(EPPool *pool) {
  pool->viRef = 0;
  pool->firstTable = nullptr;
  if (pool->event) ThEventDestroy(pool->event);
  if (pool->mutex) ThMutexDestroy(pool->mutex);
  // From a thread other than the main one, CloseVIRef marks each
  // reference closing and posts its destruction to the main thread.
  for (int32 i = 0; pool->instances && i < pool->count; ++i)
    if (pool->instances[i].viRef) (void)CloseVIRef(pool->instances[i].viRef);
  DisposePtrAndClear(reinterpret_cast<void **>(&pool->instances));
  (void)DSDisposePtr(reinterpret_cast<UPtr>(pool));
}

// Drops one hold on a pool under its mutex: a reservation (growth false)
// or a posted growth. A closing pool that nothing holds any more is
// disposed. True when the pool is closing and nothing is reserved any
// more: for its users the pool is gone, even while a posted growth still
// holds it.
[[gnu::noinline]] bool LetGoLocked(EPPool *pool, bool growth) {
  bool unreserved, dispose;
  {
    ThMutexLock hold(pool->mutex);
    uint64_t holds = 0;
    if (growth) {
      Add(&pool->growthsPosted, -1);
      holds = __atomic_load_n(&pool->holds, __ATOMIC_SEQ_CST);  // rare: a posted growth's end
    } else {
      holds = __atomic_sub_fetch(&pool->holds, kOneHold, __ATOMIC_SEQ_CST);
    }
    unreserved = HoldsClosing(holds) && HoldCount(holds) == 0;
    dispose = unreserved && Load(&pool->growthsPosted) == 0;
  }
  if (dispose) DisposePool(pool);
  return unreserved;
}

// Drops a reservation's hold: without a lock while the pool is open, else
// as LetGoLocked.
bool LetGoReservation(EPPool *pool) {
  if (!HoldsClosing(AddHoldUnlessClosing(pool, -1))) return false;
  return LetGoLocked(pool, false);
}

// Takes a reservation's hold on the pool before looking for an instance:
// false, with nothing held, when the pool is closing. The count goes up in
// the same word as the closing flag, so either the close counts this hold
// or this thread sees the close (and takes no hold).
bool Hold(EPPool *pool) { return !HoldsClosing(AddHoldUnlessClosing(pool, 1)); }

// A pool closed meanwhile is not grown: the call only lets go of it.
void GrowPosted(intptr_t address, intptr_t, intptr_t, intptr_t) {
  auto *pool = reinterpret_cast<EPPool *>(address);
  if (!Load(&pool->closing)) EPPoolGrow(pool);
  (void)LetGoLocked(pool, true);
}

void PostGrowth(EPPool *pool) {
  Add(&pool->growthsPosted, 1);
  if (WPostProcCall(GrowPosted, intptr_t(pool), 0, 0, 0) == kErrNone) return;
  DWarn("EPPoolReserve: growth not posted");
  (void)LetGoLocked(pool, true);
}

bool AnyFree(const EPPool *pool) {
  for (int32 i = 0; i < Load(&pool->count); ++i)
    if (Load(&pool->instances[i].free) == 1) return true;
  return false;
}

int32 TakeFreeInstance(EPPool *pool) {
  const int32 count = Load(&pool->count);
  for (int32 i = 0; i < count; ++i)
    if (__atomic_exchange_n(&pool->instances[i].free, 0, __ATOMIC_SEQ_CST) == 1) return i;
  return -1;
}
}  // namespace

void DisposePtrAndClear(void **pointer) {
  if (!pointer || !*pointer) return;
  (void)DSDisposePtr(static_cast<UPtr>(*pointer));
  *pointer = nullptr;
}

MgErr NewEPPool(EPPool **out, uInt32 viRef) {
  if (!out) return kErrArg;
  *out = nullptr;
  if (viRef == 0) return kErrArg;
  if (!ResolveVIRef(viRef)) return kErrBadVIRef;
  auto *pool = reinterpret_cast<EPPool *>(DSNewPClr(sizeof(EPPool)));
  if (!pool) return kErrMemFull;
  pool->viRef = viRef;
  pool->instances = reinterpret_cast<EPInstance *>(DSNewPClr(sizeof(EPInstance) * kEPPoolMaxInstances));
  if (!pool->instances || ThEventCreate(&pool->event, nullptr, 0) != kErrNone ||
      ThMutexCreate(&pool->mutex, "EPPool") != kErrNone) {
    DisposePool(pool);
    return kErrMemFull;
  }
  for (int32 i = 0; i < 2; ++i) {
    if (OpenInstance(pool, &pool->instances[i]) != kErrNone) {
      DisposePool(pool);
      return kErrBadVIRef;
    }
    pool->instances[i].free = 1;
    pool->count = i + 1;
  }
  pool->firstTable = pool->instances[0].proxyCaller;
  *out = pool;
  return kErrNone;
}

void EPPoolGrow(EPPool *pool) {
  if (!pool || Load(&pool->error) != kErrNone || !pool->viRef || !pool->instances) return;
  const int32 count = Load(&pool->count);
  int32 wanted = (Load(&pool->waiting) + 2) & ~1;
  if (count + wanted > kEPPoolMaxInstances) wanted = kEPPoolMaxInstances - count;
  int32 added = 0;
  for (; added < wanted; ++added) {
    EPInstance *instance = &pool->instances[count + added];
    const MgErr err = OpenInstance(pool, instance);
    if (err != kErrNone) {
      __atomic_store_n(&pool->error, err, __ATOMIC_RELEASE);
      break;
    }
    __atomic_store_n(&instance->free, 1, __ATOMIC_RELEASE);
  }
  __atomic_store_n(&pool->count, count + added, __ATOMIC_RELEASE);
  // Waiters wake for a new instance or the pool error only: woken by a
  // growth that added nothing (a full pool), a waiting thread would post
  // another growth at once, and the main thread would spin with it until
  // a release.
  if (added > 0 || Load(&pool->error) != kErrNone) (void)ThEventSignal(pool->event);
}

namespace {
// The reservation when no instance was free at once: the thread holds the
// pool and waits for a growth or a release.
[[gnu::noinline]] MgErr ReserveWaiting(EPPool *pool, void **proxyCaller, int32 *index) {
  const bool main = ThIsMainThread() != 0;
  if (!main) Add(&pool->waiting, 1);
  int32 taken = -1;
  MgErr err = kErrNone;
  for (;;) {
    if (Load(&pool->closing)) {
      err = kErrNotAClient;
      break;
    }
    err = Load(&pool->error);
    if (err != kErrNone) break;
    taken = TakeFreeInstance(pool);
    if (taken >= 0) break;
    if (main) {
      const int32 before = Load(&pool->count);
      EPPoolGrow(pool);
      // A full pool: the main thread waits for a release like the others
      // rather than spinning.
      if (Load(&pool->count) == before && Load(&pool->error) == kErrNone) {
        Add(&pool->waiting, 1);
        if (!AnyFree(pool)) ThEventWait(pool->event);
        Add(&pool->waiting, -1);
      }
    } else {
      PostGrowth(pool);
      ThEventWait(pool->event);
    }
  }
  if (!main) {
    Add(&pool->waiting, -1);
    if (Load(&pool->waiting) > 0) (void)ThEventSignal(pool->event);
  }
  if (taken < 0) {
    *proxyCaller = nullptr;
    *index = -1;
    (void)LetGoReservation(pool);
    return err;
  }
  *proxyCaller = pool->instances[taken].proxyCaller;
  *index = taken;
  return kErrNone;
}
}  // namespace

MgErr EPPoolReserve(EPPool *pool, void **proxyCaller, int32 *index) {
  if (!pool || !proxyCaller || !index || Load(&pool->closing) || Load(&pool->count) == 0) return kErrNotAClient;
  if (!GetOrMakeECtx()) return kErrNotAClient;
  if (!Hold(pool)) return kErrNotAClient;
  // The common case: a free instance, taken without waiting.
  if (!Load(&pool->closing) && Load(&pool->error) == kErrNone) {
    const int32 taken = TakeFreeInstance(pool);
    if (taken >= 0) [[likely]] {
      *proxyCaller = pool->instances[taken].proxyCaller;
      *index = taken;
      return kErrNone;
    }
  }
  return ReserveWaiting(pool, proxyCaller, index);
}

MgErr EPPoolRelease(EPPool *pool, void *proxyCaller, int32 index) {
  if (!pool || !proxyCaller || index < 0 || index >= Load(&pool->count) || Load(&pool->count) == 0)
    return kErrNotAClient;
  EPInstance *instance = &pool->instances[index];
  instance->proxyCaller = proxyCaller;
  __atomic_store_n(&instance->free, 1, __ATOMIC_RELEASE);
  if (Load(&pool->waiting) > 0) (void)ThEventSignal(pool->event);
  if (ExtraContextsWanted()) MaybeReleaseExtraEC(0);
  return LetGoReservation(pool) ? kErrEPPoolClosed : kErrNone;
}

MgErr EPPoolClose(EPPool **holder) {
  if (!holder || !*holder) return kErrNotAClient;
  EPPool *pool = *holder;
  int32 reserved;
  {
    // The closing flag and a reservation of its own, taken together: the
    // releases that the aborts bring about cannot dispose the pool while
    // it is being walked.
    ThMutexLock hold(pool->mutex);
    uint64_t holds = GuessHolds(pool);
    while (!__atomic_compare_exchange_n(&pool->holds, &holds, kClosingHalf | uint32_t(HoldCount(holds) + 1), true,
                                        __ATOMIC_SEQ_CST, __ATOMIC_ACQUIRE)) {
    }
    reserved = HoldCount(holds);
  }
  // Threads waiting for an instance give up; each wakes the next.
  if (Load(&pool->waiting) > 0) (void)ThEventSignal(pool->event);
  for (int32 i = 0; reserved > 0 && i < Load(&pool->count); ++i) {
    const EPInstance &instance = pool->instances[i];
    if (Load(&instance.free) != 0 || !instance.proxyCaller) continue;
    UHandle ds = *static_cast<UHandle *>(instance.proxyCaller);
    if (ds && *ds) (void)AbortVI(*ds, 1);
  }
  if (LetGoLocked(pool, false)) *holder = nullptr;
  return kErrNone;
}

Bool32 EPPoolIsClosing(const EPPool *pool) { return pool && Load(&pool->closing) ? 1 : 0; }

MgErr EPPoolGetVIProperty(const EPPool *pool, void *buffer) {
  if (!pool || !buffer) return kErrArg;
  return VIRefGetAttrChecked(pool->viRef, kVIPropConnectorInternal, buffer);
}
