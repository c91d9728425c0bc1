// Checks and statistics of the zones: MemCheck and the heap checks built
// on it, memory statistics, the statistics counters, the memoryChecking
// switch and the idle-time check.
#include <climits>

#include "manager/memory/memory_zone.h"
#include "platform/memory/pool.h"
#include "zr/debug.h"

using namespace memzone;

namespace {
// Re-entry guard of AZHeapCheck: a check that allocates must not start
// another.
std::atomic<bool> gHeapCheckBusy{false};
// Set by AZScheduleCompact, served by AZIdleCompact. True at load.
std::atomic<bool> gIdleCheckRequested{true};

constexpr char kPoolDamage[] = "MemCheck error, pool walk found damage";

// The pool's consistency walk, reported like the zones' own damage.
MgErr PoolWalk() {
  if (platform::PoolCheck()) return kErrNone;
  DAbort(kPoolDamage);
  return kErrBadData;
}

void ReadCounters(const Zone &zone, MemCounters *counters) {
  if (!counters) return;
  counters->handlesCreated = zone.handlesCreated.load(std::memory_order_relaxed);
  counters->pointersCreated = zone.pointersCreated.load(std::memory_order_relaxed);
  counters->resizes = zone.resizes.load(std::memory_order_relaxed);
  counters->moves = zone.moves.load(std::memory_order_relaxed);
}

void WriteCounters(Zone &zone, const MemCounters *counters) {
  if (!counters) return;
  zone.handlesCreated.store(counters->handlesCreated, std::memory_order_relaxed);
  zone.pointersCreated.store(counters->pointersCreated, std::memory_order_relaxed);
  zone.resizes.store(counters->resizes, std::memory_order_relaxed);
  zone.moves.store(counters->moves, std::memory_order_relaxed);
}
}  // namespace

namespace memzone {

MgErr MemCheck(Zone &zone, bool verbose, MemStatRec *stats) {
  // What is found under the lock is reported after it: the debug output
  // may itself allocate.
  ThMutexAcquire(gZoneLock);
  const char *chainDamage = ZoneFreeChainDamage(zone);
  const bool poolSound = platform::PoolCheck();
  int32 blocks = 0;
  // Count one block past the expected number at most, so that a chain that
  // loops back on itself still ends.
  for (const UPtr *block = zone.firstBlock; block && blocks <= zone.blockCount;
       block = reinterpret_cast<const UPtr *>(block[0]))
    ++blocks;
  const int32 expected = zone.blockCount;
  ThMutexRelease(gZoneLock);

  if (chainDamage) DAbort("%s", chainDamage);
  MgErr err = kErrNone;
  if (!poolSound) {
    DAbort(kPoolDamage);
    err = kErrBadData;
  }
  if (blocks > expected) {
    DAbort("MemCheck error, m.p. block chain error 1");
    err = kErrBadData;
  } else if (blocks < expected) {
    DAbort("MemCheck error, m.p. block chain error 2");
    err = kErrBadData;
  }
  if (err != kErrNone || !stats) return err;
  *stats = MemStatRec{};
  size_t total = platform::PoolTotalSize();
  stats->totAllocSize = total > INT32_MAX ? INT32_MAX : int32(total);
  if (verbose) {
    DPrintf("Free: totSize %ld, maxSize %ld, nBlocks %ld", long(stats->totFreeSize),
            long(stats->maxFreeSize), long(stats->nFreeBlocks));
    DPrintf("Allocated: totSize %ld, maxSize %ld", long(stats->totAllocSize), long(stats->maxAllocSize));
    DPrintf("    nPointers %ld, nUnlockedHdls %ld, nLockedHdls %ld", long(stats->nPointers),
            long(stats->nUnlockedHdls), long(stats->nLockedHdls));
  }
  return err;
}

}  // namespace memzone

MgErr DSHeapCheck(int32 verbose) {
  MemStatRec stats;
  MgErr err = MemCheck(*gDS, verbose != 0, verbose ? &stats : nullptr);
  // A small allocation probes the pool itself.
  DSDisposePtr(DSNewPtr(2));
  return err;
}

MgErr AZHeapCheck(int32 verbose) {
  if (gHeapCheckBusy.load(std::memory_order_relaxed)) return kErrNone;
  gHeapCheckBusy.store(true, std::memory_order_relaxed);
  MemStatRec stats;
  MgErr err = MemCheck(*gAZ, verbose != 0, verbose ? &stats : nullptr);
  gHeapCheckBusy.store(false, std::memory_order_relaxed);
  return err;
}

MgErr DSMemStats(MemStatRec *stats) { return MemCheck(*gDS, false, stats); }

MgErr AZMemStats(MemStatRec *stats) { return MemCheck(*gAZ, false, stats); }

void DSGetCounters(MemCounters *counters) { ReadCounters(*gDS, counters); }
void DSSetCounters(const MemCounters *counters) { WriteCounters(*gDS, counters); }
void AZGetCounters(MemCounters *counters) { ReadCounters(*gAZ, counters); }
void AZSetCounters(const MemCounters *counters) { WriteCounters(*gAZ, counters); }

void MemSetChecking(bool on) { gMemChecking.store(on, std::memory_order_relaxed); }

bool MemCheckingOn(void) { return gMemChecking.load(std::memory_order_relaxed); }

void MemCheckToggle(void) {
  bool on = !gMemChecking.load(std::memory_order_relaxed);
  gMemChecking.store(on, std::memory_order_relaxed);
  DPrintf("turning memory checking %s", on ? "on" : "off");
}

void MemCheckBothZones(void) {
  MemCheckToggle();
  (void)AZHeapCheck(1);
  (void)DSHeapCheck(1);
  PoolWalk();
  MemCheckToggle();
}

void AZScheduleCompact(void) { gIdleCheckRequested.store(true, std::memory_order_relaxed); }

MgErr AZIdleCompact(void) {
  if (!gIdleCheckRequested.exchange(false, std::memory_order_relaxed)) return kErrNone;
  if (gMemChecking) (void)AZHeapCheck(1);
  return kErrNone;
}
