// Update queues of data spaces: running code adds entries under the
// queue's lock; the main thread takes them off and shows what they ask
// for. A value entry moves the controller's waiting value (the transfer
// copy of a multithreaded data space) into the panel's copy and shows it
// with FPDisplayVal, the copy as it was before the move being the old
// value, so an unchanged value draws nothing; a control marked stale
// (its panel just opened) is shown without old value and always draws. A
// clear entry resets the panel's indicators. Synchronisation entries are
// taken off without more (the parked call is released elsewhere).
//
// Entries come from running code: each is checked (its data space one of
// the VI's, its controller in the table, its object the panel's
// controller) and a bad one is reported and dropped, changing nothing.
// Entries are copied off under the lock and shown after it is released,
// so writers never wait for drawing; a drain asked for while one runs
// (drawing may yield) leaves the entries for the next.
#include "zr/update_queue.h"

#include <cstring>
#include <vector>

#include "panel/objects/panel_heap_checks.h"
#include "zr/debug.h"
#include "zr/exec_abi.h"
#include "zr/fpdco.h"
#include "zr/memory.h"
#include "zr/panel_core.h"
#include "zr/panel_draw.h"
#include "zr/panel_object.h"
#include "zr/thread.h"
#include "zr/vi.h"
#include "zr/vi_run_procs.h"

namespace {

using namespace panelobj;

UpdateDrainReport gDrainReport;
bool gDraining = false;

void Dropped(const char *why) {
  ++gDrainReport.dropped;
  DWarn("%s", why);
}

// Whether the entry's data space is the drained one or another of the VI's.
bool OwnDataSpace(UPtr drained, const VI *vi, UPtr entry) {
  if (!entry) return false;
  if (entry == drained) return true;
  for (UHandle h = vi ? vi->dataSpace : nullptr; h && *h; h = DSField<UHandle>(*h, ZR_DS_NEXT_CLONE))
    if (*h == entry) return true;
  return false;
}

// The panel's data controller at the position of its controller list.
int32 PanelController(ObjHeap heap, int32 position) {
  const int32 panel = PanelFrontPanelOf(heap);
  if (!HoldsRecord(heap, panel, sizeof(PanelFrontPanel))) return 0;
  const int32 list = PanelRecord<PanelFrontPanel>(heap, panel)->cluster.elements;
  if (position < 0 || position >= ListCount(heap, list)) return 0;
  const int32 controller = ListEntry(heap, list, position);
  return HoldsRecord(heap, controller, sizeof(PanelFPDCO)) &&
                 ObjIsKindOf(heap, controller, kClassFrontPanelDataController)
             ? controller
             : 0;
}

void UpdateControl(UPtr ds, const UpdateQueueEntry &e) {
  const int32 count = DSControllerCount(ds);
  if (count <= 0) return Dropped("No FPDCOTable Entry");
  if (e.index < 0 || e.index >= count) return Dropped("FPDCO index out of table range");
  const ObjHeap heap = DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP);
  if (!heap || (*heap)->kind != kObjHeapFrontPanel) return Dropped("update of a data space whose panel is closed");
  const int32 controller = PanelController(heap, e.index);
  if (!controller || (e.object != 0 && e.object != controller))
    return Dropped("update names no data controller of the panel");
  FPDCO *c = DSController(ds, e.index);
  UPtr value = FPDCOData(ds, c, kCopyValue);
  UPtr old = FPDCOData(ds, c, kCopyOld);
  const int32 control = PanelRecord<PanelFPDCO>(heap, controller)->display;
  const bool stale =
      HoldsRecord(heap, control, sizeof(PanelPart)) && (PanelPartOf(heap, control)->flags & kPartStaleDisplay);
  bool haveOld = !stale;
  if (DSField<uInt8>(ds, ZR_DS_THREADED)) {
    uInt8 *header = FPDCOHeader(ds, c);
    if (haveOld && RunCopyProc(ds, c, value, old) != kErrNone) haveOld = false;
    if (header[ZR_XFER_DIAGRAM_WAITING])
      if (const MgErr err = RunCopyProc(ds, c, FPDCOData(ds, c, kCopyTransfer), value)) {
        DWarn("update of controller %ld: its value was not moved (%ld)", long(e.index), long(err));
        return;
      }
    header[ZR_XFER_DIAGRAM_WAITING] = 0;
  } else {
    // The value was written in place: nothing older is known.
    haveOld = false;
  }
  ++gDrainReport.shown;
  (void)FPDisplayVal(heap, controller, haveOld ? old : nullptr, value);
  if (HoldsRecord(heap, control, sizeof(PanelPart))) PanelPartOf(heap, control)->flags &= ~kPartStaleDisplay;
}

void DrainEntry(UPtr ds, VI *vi, const UpdateQueueEntry &e) {
  if (!OwnDataSpace(ds, vi, e.ds)) {
    DPrintf("kUQNoop!!!");
    ++gDrainReport.dropped;
    return;
  }
  switch (e.code) {
    case kUpdateValue: return UpdateControl(e.ds, e);
    case kUpdateClearIndicators: {
      const ObjHeap heap = DSField<ObjHeap>(e.ds, ZR_DS_PANEL_HEAP);
      if (!heap) return Dropped("clear of a data space whose panel is closed");
      ClearIndicators(heap);
      return;
    }
    case kUpdateSynchronise: return;
    default: return Dropped("Unknown update message");
  }
}

}  // namespace

HeapUpdateQueue *NewUpdateQueue(int32 capacity) {
  if (capacity < 1 || capacity > 0x100000) return nullptr;
  auto *queue = reinterpret_cast<HeapUpdateQueue *>(DSNewPClr(sizeof(HeapUpdateQueue)));
  if (!queue) return nullptr;
  queue->capacity = capacity;
  queue->entries = reinterpret_cast<UpdateQueueEntry *>(DSNewPClr(sizeof(UpdateQueueEntry) * size_t(capacity)));
  if (!queue->entries || ThMutexCreate(&queue->lock, "heapUpdateQueue") != kErrNone) {
    DisposeUpdateQueue(queue);
    return nullptr;
  }
  return queue;
}

void DisposeUpdateQueue(HeapUpdateQueue *queue) {
  if (!queue) return;
  ThMutexDestroy(queue->lock);
  DSDisposePtr(reinterpret_cast<UPtr>(queue->entries));
  DSDisposePtr(reinterpret_cast<UPtr>(queue));
}

MgErr UpdateQueueAdd(UPtr ds, int32 object, int32 index, int32 code) {
  HeapUpdateQueue *queue = ds ? DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) : nullptr;
  if (!queue) return kErrNone;
  ThMutexLock lock(queue->lock);
  if (queue->count == queue->capacity) {
    const int32 grown = queue->capacity * 2;
    auto *entries = reinterpret_cast<UpdateQueueEntry *>(DSNewPClr(sizeof(UpdateQueueEntry) * size_t(grown)));
    if (!entries) return kErrMemFull;
    std::memcpy(entries, queue->entries, sizeof(UpdateQueueEntry) * size_t(queue->count));
    DSDisposePtr(reinterpret_cast<UPtr>(queue->entries));
    queue->entries = entries;
    queue->capacity = grown;
  }
  queue->entries[queue->count++] = {ds, object, index, code};
  return kErrNone;
}

void ProcessUpdateQueue(UPtr ds, VI *vi, bool) {
  HeapUpdateQueue *queue = ds ? DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) : nullptr;
  if (!queue || gDraining) return;
  std::vector<UpdateQueueEntry> taken;
  {
    ThMutexLock lock(queue->lock);
    taken.assign(queue->entries, queue->entries + queue->count);
    queue->count = 0;
  }
  gDraining = true;
  for (const UpdateQueueEntry &e : taken) DrainEntry(ds, vi, e);
  gDraining = false;
}

void DiscardUpdateQueue(UPtr ds) {
  HeapUpdateQueue *queue = ds ? DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) : nullptr;
  if (!queue) return;
  ThMutexLock lock(queue->lock);
  queue->count = 0;
}

UpdateDrainReport UpdateDrainReportCounts(void) { return gDrainReport; }
void ResetUpdateDrainReport(void) { gDrainReport = {}; }
