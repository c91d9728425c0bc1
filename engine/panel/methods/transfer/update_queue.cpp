// The update queue of a VI and its drain on the main thread.
//
// Writers (execution threads, or the main thread) append a 16-byte entry
// under the queue's lock and then decide how to wake the main thread:
//
//   - without batching ("FPUpdateRate" 0), the first append posts one
//     code-12 event of the root window and sets posted; later appends post
//     nothing until a drain started by that event clears posted;
//   - with batching, a control update registers the data space in the
//     engine-wide deferred list (once: the queue's deferred word) and
//     starts timer 18, whose handler drains every registered queue;
//     synchronisation (3) and clear (4) entries bypass the timer and post
//     at once, as without batching.
//
// posted and deferred are plain words: a lost race costs one event or one
// registration more, both harmless. busy belongs to the main thread.
//
// The entries form a ring that doubles when full. A drain processes
// exactly the entries that were waiting at its first dequeue; those
// appended meanwhile wait for the next drain, which their writers arrange
// as usual. The drain holds the global data-space lock throughout and
// takes the queue lock, the batch mutex and an entry lock one at a time.
//
// Entries come from running code, and compiled code appends through the
// routine table: a drained entry whose data space is not the VI's is
// discarded ("kUQNoop!!!"), an unknown type is reported and discarded, a
// synchronisation naming no element of the data space is reported.
#include "zr/update_queue.h"

#include <cstring>

#include "exec/queues/queues_lock.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/data_sharing.h"
#include "zr/debug.h"
#include "zr/ds_buffers.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/exec_abi.h"
#include "zr/fpdco.h"
#include "zr/main_event_services.h"
#include "zr/memory.h"
#include "zr/panel_core.h"
#include "zr/server.h"
#include "zr/subvi.h"
#include "zr/thread.h"
#include "zr/ui_services.h"
#include "zr/vi.h"

namespace {

constexpr int32 kMaxRingEntries = 0x1000000;

PanelTransferSettings gSettings = {10, true, true};
UpdateDrainReport gDrainReport;

// The ring slot of position i (0 to twice the capacity), without a
// division: writers and the drain ask once per entry.
int32 RingSlot(const HeapUpdateQueue *q, int32 i) { return i >= q->capacity ? i - q->capacity : i; }

HeapUpdateQueue *QueueOf(UPtr ds) { return ds ? DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) : nullptr; }
UHandle OwnHandle(UPtr ds) { return DSField<UHandle>(ds, ZR_DS_SELF_HANDLE); }

// Grows the ring to twice its size, the oldest entry first; false without
// memory (the ring is then unchanged). Out of line, as are the writers' other
// rare paths, so that an append to a ring with room holds nothing else.
[[gnu::noinline]] bool GrowRing(HeapUpdateQueue *q) {
  const int32 grown = q->capacity > 0 ? q->capacity * 2 : 8;
  if (grown > kMaxRingEntries) return false;
  auto *ring = reinterpret_cast<UpdateQueueEntry *>(DSNewPClr(sizeof(UpdateQueueEntry) * size_t(grown)));
  if (!ring) return false;
  for (int32 i = 0; i < q->count; ++i) ring[i] = q->ring[(q->head + i) % q->capacity];
  DSDisposePtr(reinterpret_cast<UPtr>(q->ring));
  q->ring = ring;
  q->capacity = grown;
  q->head = 0;
  return true;
}

// The queue's code-12 event: the data-space handle and the VI, at delivery
// level 0, tagged with the poster's nesting level.
[[gnu::noinline]] void PostUpdateEvent(UHandle dsHandle, VI *vi, int32 unique) {
  (void)WPostVIEvent(kRootWindow, kUpdateQueueEventCode, dsHandle, intptr_t(vi), 0, 0, 0, unique, kLevelAnyDepth,
                     kNestingOfPoster);
}

// Whether the handle is one of the VI's data spaces (from its first along
// the next links).
bool OneOfTheVIs(const VI *vi, UHandle dsHandle) {
  int32 guard = 0;
  for (UHandle h = vi ? vi->dataSpace : nullptr; h && *h && guard < 0x10000; h = DSField<UHandle>(*h, ZR_DS_NEXT_CLONE), ++guard)
    if (h == dsHandle) return true;
  return false;
}

void Dropped(const char *why) {
  ++gDrainReport.dropped;
  DWarn("%s", why);
}

// An entry for a data space without a queue: only a parked call matters,
// and it goes on at once.
[[gnu::noinline]] void RunWithoutQueue(UPtr ds, int32 b, int32 type) {
  if (type == kUQSynchronize && b >= 1 && int64(b) < int64(DSField<int32>(ds, ZR_DS_ELEMENT_COUNT)) + 3)
    if (QE *qe = QEFromIdx(ds, b)) SchedQE(qe);
}

// Type 3: the element b of the data space goes back on its run queue.
// Elements are numbered from 1 (the root), 2 (the entry), then 3 onwards
// for the data space's own elements.
void Synchronize(UPtr ds, int32 b) {
  if (b < 1 || int64(b) >= int64(DSField<int32>(ds, ZR_DS_ELEMENT_COUNT)) + 3)
    return Dropped("bad QE Index in kUQSynchronize branch");
  // A target runs its elements through the protocol.
  if (RTIsEmbeddedTarget()) {
    (void)RTReleaseSynchronizedQE(OwnHandle(ds), b);
    return;
  }
  if (QE *qe = QEFromIdx(ds, b)) SchedQE(qe);
}

// One drained entry; drained is the data space being drained, already
// known to be one of the VI's, which nearly every entry names.
void DrainEntry(const UpdateQueueEntry &e, UHandle drained, VI *vi) {
  UPtr ds = e.dsHandle && (e.dsHandle == drained || OneOfTheVIs(vi, e.dsHandle)) ? *e.dsHandle : nullptr;
  const int32 type = ds ? e.type : kUQNoop;
  switch (type) {
    case kUQNoop:
      ++gDrainReport.dropped;
      DPrintf("kUQNoop!!!");
      return;
    case kUQUpdateControl: return FPDCOUpdateControl(ds, e.a, DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP));
    case kUQSynchronize: return Synchronize(ds, e.b);
    case kUQClearIndicators:
      if (const ObjHeap heap = DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP)) ClearIndicators(heap);
      return;
    case kUQBindingStatus: (void)FluxportEndEchoSuppress(vi, e.a); return;
    case kUQBindingValue: (void)FluxportApplyValue(vi, e.a); return;
    default: return Dropped("Unknown update message");
  }
}

// Up to max of the oldest entries, removed under one take of the queue's
// lock; how many.
constexpr int32 kDrainTake = 16;
int32 TakeUpdates(HeapUpdateQueue *q, UpdateQueueEntry *out, int32 max) {
  QueuePathLock lock(q->lock);
  if (!q->ring) return 0;
  const int32 n = q->count < max ? q->count : max;
  for (int32 i = 0; i < n; ++i) out[i] = q->ring[RingSlot(q, q->head + i)];
  if (n > 0) q->head = RingSlot(q, q->head + n);
  q->count -= n;
  return n;
}

// Made when the execution engine starts and destroyed when it finishes;
// before that only the main thread runs, and no lock is needed.
ThMutex *gBatchMutex = nullptr;
ThMutex *BatchMutex() { return gBatchMutex; }

struct DeferredRecord {
  UHandle dsHandle;
  VI *vi;
};
static_assert(sizeof(DeferredRecord) == 8);
constexpr int32 kDeferredGrowth = 128;
GnrcList gDeferred = nullptr;

}  // namespace

HeapUpdateQueue *NewUpdateQueue(int32 capacity) {
  if (capacity < 1 || capacity > kMaxRingEntries) return nullptr;
  auto *queue = reinterpret_cast<HeapUpdateQueue *>(DSNewPClr(sizeof(HeapUpdateQueue)));
  if (!queue) return nullptr;
  if (ThMutexCreate(&queue->lock, "heapUpdateQueue") != kErrNone) {
    DSDisposePtr(reinterpret_cast<UPtr>(queue));
    return nullptr;
  }
  queue->ring = reinterpret_cast<UpdateQueueEntry *>(DSNewPClr(sizeof(UpdateQueueEntry) * size_t(capacity)));
  if (!queue->ring) {
    ThMutexDestroy(queue->lock);
    DSDisposePtr(reinterpret_cast<UPtr>(queue));
    return nullptr;
  }
  queue->capacity = capacity;
  queue->tag = kUpdateQueueTag;
  return queue;
}

void DisposeUpdateQueue(HeapUpdateQueue *queue) {
  if (!queue) return;
  ThMutexDestroy(queue->lock);
  DSDisposePtr(reinterpret_cast<UPtr>(queue->ring));
  queue->tag = 0;
  queue->posted = queue->deferred = 0;
  DSDisposePtr(reinterpret_cast<UPtr>(queue));
}

extern "C" MgErr UpdateQueueAdd(UPtr ds, int32 a, int32 b, int32 type) {
  if (!ds) return kErrNone;
  HeapUpdateQueue *q = QueueOf(ds);
  if (!q) [[unlikely]] {
    RunWithoutQueue(ds, b, type);
    return kErrNone;
  }
  const UHandle handle = OwnHandle(ds);
  {
    QueuePathLock lock(q->lock);
    if (!q->ring) return kErrMemFull;
    if (q->count == q->capacity && !GrowRing(q)) return kErrMemFull;
    q->ring[RingSlot(q, q->head + q->count)] = {handle, type, a, b};
    ++q->count;
  }
  VI *vi = DSOwnerVI(ds);
  const bool immediate = type == kUQSynchronize || type == kUQClearIndicators;
  if (gSettings.updateRate != 0) {
    if (!q->deferred && !immediate) return DeferPanelUpdate(handle, vi, &q->deferred);
    if (q->posted || !immediate) return kErrNone;
  } else if (q->posted) {
    return kErrNone;
  }
  q->posted = 1;
  PostUpdateEvent(handle, vi, 0);
  return kErrNone;
}

MgErr DequeueUpdate(UPtr ds, UpdateQueueEntry *entry, int32 *count) {
  *entry = {};
  *count = 0;
  HeapUpdateQueue *q = QueueOf(ds);
  if (!q) return kErrMemFull;
  QueuePathLock lock(q->lock);
  if (!q->ring) {
    q->ring = reinterpret_cast<UpdateQueueEntry *>(DSNewPClr(sizeof(UpdateQueueEntry) * 8));
    if (!q->ring) return kErrMemFull;
    q->capacity = 8;
    q->head = q->count = 0;
  }
  *count = q->count;
  if (q->count == 0) return kErrNone;
  *entry = q->ring[q->head];
  q->head = RingSlot(q, q->head + 1);
  --q->count;
  return kErrNone;
}

bool UpdateQueuePeek(HeapUpdateQueue *queue, int32 i, UpdateQueueEntry *entry) {
  if (!queue || !queue->ring || i < 0 || i >= queue->count) return false;
  ThMutexLock lock(queue->lock);
  *entry = queue->ring[(queue->head + i) % queue->capacity];
  return true;
}

void ProcessUpdateQueue(UHandle dsHandle, VI *vi, bool clearPosted) {
  if (!dsHandle || !*dsHandle || !OneOfTheVIs(vi, dsHandle)) return;
  UPtr ds = *dsHandle;
  HeapUpdateQueue *q = QueueOf(ds);
  if (!q) return;
  if (q->busy != 0) {
    q->busy = 2;
    return;
  }
  q->busy = 1;
  LockDataSpaces(true);
  if (clearPosted) q->posted = 0;
  if (gSettings.updateRate != 0) RemoveDeferredUpdate(dsHandle, vi, &q->deferred);
  UpdateQueueEntry e;
  int32 count = 0;
  const MgErr err = DequeueUpdate(ds, &e, &count);
  if (count != 0) {
    if (err != kErrNone) e.type = kUQNoop;
    DrainEntry(e, dsHandle, vi);
  }
  // The rest of the entries waiting at the start, a few at each take of
  // the lock; a take that finds none (a discard emptied the queue) ends
  // the drain.
  UpdateQueueEntry taken[kDrainTake];
  for (int32 left = count - 1; left > 0;) {
    const int32 n = TakeUpdates(q, taken, left < kDrainTake ? left : kDrainTake);
    if (n == 0) break;
    for (int32 i = 0; i < n; ++i) DrainEntry(taken[i], dsHandle, vi);
    left -= n;
  }
  LockDataSpaces(false);
  if (q->busy == 2) PostUpdateEvent(dsHandle, vi, 1);
  q->busy = 0;
}

void DiscardUpdateQueue(UPtr ds) {
  HeapUpdateQueue *q = QueueOf(ds);
  if (!q) return;
  {
    ThMutexLock lock(q->lock);
    q->head = q->count = 0;
  }
  // The timer must not find a registration of a data space that is gone.
  int32 registered = 1;
  RemoveDeferredUpdate(OwnHandle(ds), DSOwnerVI(ds), &registered);
}

// The timer is started and killed under the batch mutex, with the list
// change that calls for it: a drain that empties the list on the main
// thread and a writer that registers meanwhile cannot leave a registration
// without its timer (the kill landing after the writer's start), which
// would hold the queue's updates until the next registration.
MgErr DeferPanelUpdate(UHandle dsHandle, VI *vi, int32 *deferred) {
  ThMutexLock lock(BatchMutex());
  if (!deferred || *deferred == 1) return kErrNone;
  if (!gDeferred) gDeferred = GenericListNew(kDeferredGrowth, sizeof(DeferredRecord));
  const DeferredRecord record = {dsHandle, vi};
  const MgErr err = gDeferred ? GenericListInsert(gDeferred, &record, sizeof record, kDeferredGrowth,
                                                  GenericListNElts(gDeferred, sizeof record))
                              : kErrMemFull;
  if (err == kErrNone) *deferred = 1;
  // Started also when the registration failed: the next update tries again.
  (void)WStartTimer(kRootWindow, gSettings.updateRate, kUpdateQueueTimer);
  return err;
}

void RemoveDeferredUpdate(UHandle dsHandle, VI *vi, int32 *deferred) {
  if (!gDeferred) return;
  ThMutexLock lock(BatchMutex());
  if (!deferred || !*deferred || !gDeferred) return;
  const DeferredRecord wanted = {dsHandle, vi};
  for (int32 i = GenericListNElts(gDeferred, sizeof wanted) - 1; i >= 0; --i) {
    DeferredRecord r;
    if (!GenericListRetrieveElt(gDeferred, &r, sizeof r, i) || std::memcmp(&r, &wanted, sizeof r) != 0) continue;
    (void)GenericListDelete(gDeferred, nullptr, sizeof r, i);
    *deferred = 0;
    break;
  }
  if (GenericListNElts(gDeferred, sizeof wanted) == 0) (void)WKillTimer(kRootWindow, kUpdateQueueTimer);
}

void ProcessDeferredUpdates(void) {
  int32 n = 0;
  {
    ThMutexLock lock(BatchMutex());
    n = gDeferred ? GenericListNElts(gDeferred, sizeof(DeferredRecord)) : 0;
  }
  for (int32 i = 0; i < n; ++i) {
    DeferredRecord r = {};
    bool got = false;
    {
      ThMutexLock lock(BatchMutex());
      got = gDeferred && GenericListRetrieveElt(gDeferred, &r, sizeof r, 0);
    }
    if (!got) break;
    HeapUpdateQueue *q = OneOfTheVIs(r.vi, r.dsHandle) ? QueueOf(*r.dsHandle) : nullptr;
    if (q) {
      const bool nested = q->busy != 0;
      ProcessUpdateQueue(r.dsHandle, r.vi, false);
      // A drain refused as nested keeps its registration: drop it here so
      // that record 0 is the next one. After a drain that ran, a
      // registration is a writer's new one, made while the drain ran for
      // the entries it left, and stays with its timer.
      if (nested && q->deferred) RemoveDeferredUpdate(r.dsHandle, r.vi, &q->deferred);
    } else {
      // A data space gone since it registered: its record is removed.
      int32 stale = 1;
      RemoveDeferredUpdate(r.dsHandle, r.vi, &stale);
    }
  }
}

void HandleUpdateQueueTimer(void) { ProcessDeferredUpdates(); }

void DisposeDeferredUpdates(void) {
  {
    ThMutexLock lock(BatchMutex());
    if (gDeferred) (void)GenericListDispose(gDeferred);
    gDeferred = nullptr;
  }
  ThMutexDestroy(gBatchMutex);
  gBatchMutex = nullptr;
}

int32 DeferredUpdateCount(void) {
  ThMutexLock lock(BatchMutex());
  return gDeferred ? GenericListNElts(gDeferred, sizeof(DeferredRecord)) : 0;
}

namespace {
bool ConfigFlag(const char *key) {
  Bool32 v = 1;
  (void)CfgGetDefaultC(kCfgBool, key, &v);  // missing or bad: true
  return v != 0;
}
}  // namespace

void ReadPanelTransferSettings(void) {
  int32 rate = 10;
  (void)CfgGetDefaultC(kCfgInt, "FPUpdateRate", &rate);
  gSettings.updateRate = rate;
  gSettings.useOldData = ConfigFlag("useOldData");
  gSettings.useOldDataOnArrays = ConfigFlag("useOldDataOnArrays");
  if (!gBatchMutex && ThMutexCreate(&gBatchMutex, "gBatchDCOUpdatesMutex") != kErrNone) gBatchMutex = nullptr;
}

const PanelTransferSettings &PanelTransfer(void) { return gSettings; }
void SetPanelTransferSettings(const PanelTransferSettings &settings) { gSettings = settings; }

UpdateDrainReport UpdateDrainReportCounts(void) { return gDrainReport; }
void ResetUpdateDrainReport(void) { gDrainReport = {}; }
void NoteUpdateShown(void) { ++gDrainReport.shown; }
