// The writers' side of a data controller's transfer record, run on any
// thread: FPDCOWrite and FPDCORead by their type and mode tables, the flat
// and flat-handle transfers of compiled code, the reset of latch-action
// Booleans, the panel's value going to the diagram (FPDCOTxToDS, which
// also publishes it to a data-sharing binding and tells a host-to-target
// connection), and the activity signal (to a remote-side copy's remote
// side, to the host that runs the VI, or to the data spaces' waiters).
//
// Header bytes 0 and 1 are two one-slot mailboxes on the transfer copy
// (buffer 2): byte 1 a diagram value waiting for the panel, byte 0 a panel
// value waiting for the diagram; the last writer wins and the transfer copy
// always holds the latest value. Byte 2 forces the next displayed write to
// queue after a store that did not queue. The transfer copy and bytes 0 to
// 2 are touched only under the entry lock, which is released before the
// queue is touched: no thread holds an entry lock and the queue lock
// together.
#include <atomic>
#include <cstring>

#include "exec/queues/queues_lock.h"
#include "zr/debug.h"
#include "zr/fpdco.h"
#include "zr/data_sharing.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/panel_observers.h"
#include "zr/type_desc.h"
#include "zr/typed_data.h"
#include "zr/server.h"
#include "zr/thread.h"
#include "zr/update_queue.h"
#include "zr/vi.h"
#include "zr/vi_run_procs.h"

namespace {

std::atomic<int32> gActivityPending{0};
std::atomic<int32> gActivitySignals{0};

FPDCO *EntryAt(UPtr ds, int32 index) {
  return ds && DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) && index >= 0 && index < DSControllerCount(ds)
             ? DSController(ds, index)
             : nullptr;
}

// Whether an update of the entry is worth queueing: somebody can see it.
bool Displayed(UPtr ds, const FPDCO *c, uInt8 showState) {
  const bool attached = DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP) != nullptr;
  const bool open = DSByte(ds, ZR_DS_PANEL_OPEN) != 0;
  return FPDCOPublishes(c) || (attached && (showState & kShowDisplayAlways)) ||
         (attached && open && !(showState & kShowHidden)) || RTIsEmbeddedTarget();
}

// The flat transfers' test: display always, or an open panel that shows it.
bool ShownOnPanel(UPtr ds, uInt8 showState) {
  return (showState & kShowDisplayAlways) || (DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP) && DSByte(ds, ZR_DS_PANEL_OPEN) &&
                                             !(showState & kShowHidden));
}

// Whether a flat value equals the transfer copy: the common sizes compared
// in place.
bool SameBytes(const void *a, const void *b, int32 size) {
  switch (size) {
    case 4: return std::memcmp(a, b, 4) == 0;
    case 8: return std::memcmp(a, b, 8) == 0;
    case 2: return std::memcmp(a, b, 2) == 0;
    case 1: return std::memcmp(a, b, 1) == 0;
    default: return std::memcmp(a, b, size_t(size)) == 0;
  }
}

// Every write and read of a value takes its entry lock: inline, as the
// queues' paths take theirs.
class EntryLock {
 public:
  explicit EntryLock(FPDCOTransferHeader *header) : lock_(header->lock) {}
  EntryLock(const EntryLock &) = delete;
  EntryLock &operator=(const EntryLock &) = delete;

 private:
  QueuePathLock lock_;
};

// size bytes, as one 64-bit access for an 8-byte value marked atomic, so
// that the other side never sees half a value.
void MoveFlat(const FPDCO *c, const void *from, void *to) {
  if (c->atomic8 && c->dataSize == 8) {
    uint64_t v;
    __atomic_load(static_cast<const uint64_t *>(from), &v, __ATOMIC_SEQ_CST);
    __atomic_store(static_cast<uint64_t *>(to), &v, __ATOMIC_SEQ_CST);
  } else {
    std::memmove(to, from, size_t(c->dataSize));
  }
}

// The array size the source's dimensions give: entry size x the product of
// the first max(dims, 1) dimension sizes + the array header; -1 past 2 GB.
int64 DimensionedSize(const FPDCO *c, UHandle h) {
  if (!h || !*h) return c->firstElement;
  const int32 dims = c->dims > 0 ? c->dims : 1;
  int64 n = 1;
  for (int32 i = 0; i < dims; ++i) {
    int32 d = 0;
    std::memcpy(&d, *h + 4 * i, 4);
    n *= d < 0 ? 0 : d;
    if (n > 0x7FFFFFFF) return -1;
  }
  const int64 bytes = n * c->elementSize + c->firstElement;
  return bytes > 0x7FFFFFFF ? -1 : bytes;
}

// The byte count of a flat-handle transfer from its length word: 0 the
// whole source handle, the top bit set (below -1) exactly the low 31
// bits, -1 or positive the size the dimensions give (a positive length
// smaller than that is refused: -1).
int64 FlatHandleBytes(const FPDCO *c, UHandle source, int32 length, const char *who) {
  if (length == 0) return source ? DSGetHandleSize(source) : 0;
  if (length < -1) return length & 0x7FFFFFFF;
  const int64 bytes = DimensionedSize(c, source);
  if (bytes < 0 || (length > 0 && length < bytes)) {
    DWarn("bad handle size in %s()", who);
    return -1;
  }
  return bytes;
}

}  // namespace

void SetFPActivityPending(void) { gActivityPending.store(1); }
int32 FPActivitySignals(void) { return gActivitySignals.load(); }

extern "C" void SignalFPActivity(UPtr ds) {
  if (!ds) return;
  gActivitySignals.fetch_add(1);
  const VI *vi = DSOwnerVI(ds);
  // A remote-side copy's activity belongs to the side that runs the VI.
  if (VIIsRemoteCopy(vi)) {
    const PanelObserver *head = vi->panelObservers.At(0);
    if (head && head->kind >= 2 && head->kind <= 4) (void)FPPSendSignalFPActivity(head->connection, vi);
    return;
  }
  const UHandle handle = DSField<UHandle>(ds, ZR_DS_SELF_HANDLE);
  int32 targetRuns = 1;
  if (RTVIRemoteFlags(handle, &targetRuns) == kErrNone && !targetRuns) {
    RTSendPanelMessage(handle, kOpSignalFPActivity, 0, 0, 0);
    return;
  }
  if (!vi || !vi->dataSpace) {
    (void)Occur(DSField<Occurrence>(ds, ZR_DS_DONE_OCCURRENCE));
    return;
  }
  int32 guard = 0;
  for (UHandle h = vi->dataSpace; h && *h && guard < 0x10000; h = DSField<UHandle>(*h, ZR_DS_NEXT_CLONE), ++guard)
    if (const Occurrence occ = DSField<Occurrence>(*h, ZR_DS_DONE_OCCURRENCE)) (void)Occur(occ);
}

int32 DeallocateVIData(UHandle firstDataSpace) {
  UPtr first = firstDataSpace ? *firstDataSpace : nullptr;
  if (!first) return 0;
  const VI *vi = DSOwnerVI(first);
  int32 total = 0;
  const UHandle typeMap = DSField<UHandle>(first, ZR_DS_TYPE_MAP);
  if (!(vi && (vi->viFlags & kVISubroutine)) && typeMap && *typeMap && DSField<FPDCO *>(first, ZR_DS_CONTROLLERS)) {
    for (int32 i = 0; i < DSControllerCount(first); ++i) {
      FPDCO *c = DSController(first, i);
      if (c->flat || c->typeIndex <= 0 || c->typeIndex >= TDCount(*typeMap)) continue;
      // Element 3 of the entry's area types its buffers; its flag 0x10
      // (default data built) would keep the walk off them.
      const TypeDesc *area = NthTDPtr(*typeMap, c->typeIndex);
      TypeDesc *type = area && TDCount(area) > 3 ? const_cast<TypeDesc *>(NthTDPtr(area, 3)) : nullptr;
      if (!type) continue;
      const uInt8 flags = type[3];
      type[3] = uInt8(flags & ~kTDFlagDefaultBuilt);
      UPtr diagram = FPDCOData(first, c, kCopyExt);
      const int32 released = ShrinkData(type, diagram, diagram + c->dataSize, false);
      type[3] = flags;
      if (released > 0 && !c->indicator) {
        total += released;
        FPDCOTransfer(first, c)->panelWaiting = 1;
      }
    }
  }
  int32 guard = 0;
  for (UHandle h = firstDataSpace; h && *h && guard < 0x10000; h = DSField<UHandle>(*h, ZR_DS_NEXT_CLONE), ++guard) {
    UPtr ds = *h;
    const UHandle map = DSField<UHandle>(ds, ZR_DS_TYPE_MAP);
    if (DSByte(ds, ZR_DS_BUSY) || !map || !*map) continue;
    // The data space's header is the engine's: its type (element 0) is
    // opaque, and the walk covers the values after it.
    total += ShrinkData(*map, ds, ds + DataSize(*map), true);
  }
  return total;
}

extern "C" MgErr FPDCOWrite(UPtr ds, int32 index, const void *source, int32 type) {
  FPDCO *c = EntryAt(ds, index);
  if (!c || !source) return kErrNone;
  bool forced = false;
  if (DSByte(ds, kDSPanelTransfer) || type == kFPDCOWritePanel) {
    forced = true;
  } else if (type == kFPDCOWriteForced) {
    forced = true;
    type = kFPDCOWriteDiagram;
  }
  if (!forced && type != kFPDCOWriteBoth) return kErrNone;
  FPDCOTransferHeader *header = FPDCOTransfer(ds, c);
  UPtr transfer = FPDCOData(ds, c, kCopyTransfer);
  MgErr err = kErrNone;
  bool queue = false;
  {
    EntryLock lock(header);
    if (type == kFPDCOWritePanel) {
      header->displayPending = 0;
    } else {
      queue = header->displayPending || !header->diagramWaiting;
    }
    if (c->flat && queue && !header->alwaysCopy && SameBytes(source, transfer, c->dataSize)) {
      queue = false;
      if (type == kFPDCOWriteBoth) header->panelWaiting = 1;
    } else {
      if (source != transfer) err = CopyControllerValue(ds, c, source, transfer);
      switch (type) {
        case kFPDCOWriteDiagram:
          header->diagramWaiting = 1;
          header->panelWaiting = 0;
          break;
        case kFPDCOWritePanel:
          header->panelWaiting = 1;
          header->diagramWaiting = 0;
          if (gActivityPending.exchange(0)) SignalFPActivity(ds);
          break;
        default:
          header->panelWaiting = 1;
          header->diagramWaiting = 1;
          break;
      }
    }
    // The pending mark is cleared under the lock that the writers which
    // set it hold.
    queue = queue && Displayed(ds, c, header->showState);
    if (queue) header->displayPending = 0;
  }
  if (queue) {
    const MgErr queued = UpdateQueueAdd(ds, index, 0, kUQUpdateControl);
    return queued != kErrNone ? queued : err;
  }
  return err;
}

extern "C" MgErr FPDCORead(UPtr ds, int32 index, void *destination, int32 mode) {
  FPDCO *c = EntryAt(ds, index);
  if (!c || !destination) return kErrNone;
  FPDCOTransferHeader *header = FPDCOTransfer(ds, c);
  UPtr transfer = FPDCOData(ds, c, kCopyTransfer);
  EntryLock lock(header);
  uInt8 *clear = nullptr;
  switch (mode) {
    case kFPDCOReadDiagram:
      if (!header->panelWaiting) return kErrNone;
      clear = &header->panelWaiting;
      break;
    case kFPDCOReadPanel:
      if (!header->diagramWaiting) return kErrNone;
      clear = &header->diagramWaiting;
      break;
    case kFPDCOReadAlways: break;
    default: return kErrNone;
  }
  const MgErr err = destination != transfer ? CopyControllerValue(ds, c, transfer, destination) : kErrNone;
  if (clear) *clear = 0;
  return err;
}

extern "C" MgErr WriteFlatTransferData(UPtr ds, int32 index, const void *source) {
  FPDCO *c = EntryAt(ds, index);
  if (!c || !source) return kErrNone;
  FPDCOTransferHeader *header = FPDCOTransfer(ds, c);
  if (ShownOnPanel(ds, header->showState))
    return FPDCOWrite(ds, index, source, kFPDCOWriteBoth);
  EntryLock lock(header);
  MoveFlat(c, source, FPDCOData(ds, c, kCopyTransfer));
  header->panelWaiting = header->diagramWaiting = header->displayPending = 1;
  return kErrNone;
}

extern "C" MgErr ReadFlatTransferData(UPtr ds, int32 index, void *destination) {
  FPDCO *c = EntryAt(ds, index);
  if (!c || !destination) return kErrNone;
  FPDCOTransferHeader *header = FPDCOTransfer(ds, c);
  EntryLock lock(header);
  MoveFlat(c, FPDCOData(ds, c, kCopyTransfer), destination);
  return kErrNone;
}

extern "C" MgErr WriteFlatHandleTransferData(UPtr ds, int32 index, UHandle *source, int32, int32, int32 length) {
  FPDCO *c = EntryAt(ds, index);
  if (!c || !source) return kErrNone;
  FPDCOTransferHeader *header = FPDCOTransfer(ds, c);
  if (ShownOnPanel(ds, header->showState))
    return FPDCOWrite(ds, index, source, kFPDCOWriteBoth);
  EntryLock lock(header);
  UHandle &target = *reinterpret_cast<UHandle *>(FPDCOData(ds, c, kCopyTransfer));
  const int64 bytes = FlatHandleBytes(c, *source, length, "WriteFlatHandleTransferData");
  if (bytes < 0) return kErrArg;
  MgErr err = kErrNone;
  if (length == 0) {
    if (bytes == 0) {
      DSDisposeHandle(target);
      target = nullptr;
    } else if (!target) {
      target = DSNewHandle(int32(bytes));
      if (!target) err = kErrMemFull;
    } else {
      err = DSSetHandleSize(target, int32(bytes));
    }
  } else if (bytes > 0 && (!target || DSGetHandleSize(target) < bytes)) {
    // The caller vouches that the transfer handle holds that many bytes;
    // one that does not is refused rather than written past.
    err = kErrArg;
  }
  if (err == kErrNone && bytes > 0) std::memmove(*target, **source, size_t(bytes));
  header->panelWaiting = header->diagramWaiting = header->displayPending = 1;
  return err;
}

extern "C" MgErr ReadFlatHandleTransferData(UPtr ds, int32 index, UHandle *destination, int32, int32, int32 length) {
  FPDCO *c = EntryAt(ds, index);
  if (!c || !destination) return kErrNone;
  FPDCOTransferHeader *header = FPDCOTransfer(ds, c);
  EntryLock lock(header);
  UHandle source = *reinterpret_cast<UHandle *>(FPDCOData(ds, c, kCopyTransfer));
  const int64 bytes = FlatHandleBytes(c, source, length, "ReadFlatHandleTransferData");
  if (bytes < 0) return kErrArg;
  UHandle &to = *destination;
  if (length == 0) {
    if (bytes == 0) {
      DSDisposeHandle(to);
      to = nullptr;
      return kErrNone;
    }
    if (!to) {
      to = DSNewHandle(int32(bytes));
      if (!to) return kErrMemFull;
    } else if (DSSetHandleSize(to, int32(bytes)) != kErrNone) {
      return kErrMemFull;
    }
  } else if (bytes > 0 && (!to || !source || DSGetHandleSize(to) < bytes || DSGetHandleSize(source) < bytes)) {
    return kErrArg;
  }
  if (bytes > 0 && source) std::memmove(*to, *source, size_t(bytes));
  return kErrNone;
}

extern "C" MgErr LatchedBoolTxDataHasBeenRead(UPtr ds, int32 index, uInt8 *headerBytes, UPtr operateData,
                                              int32 size, int32 displayObject, int32 offset, int32 mechanism,
                                              int32 checkTracking) {
  (void)displayObject;
  FPDCO *c = EntryAt(ds, index);
  FPDCOTransferHeader *header = headerBytes ? TransferHeaderAt(headerBytes) : nullptr;
  if (!c || !header || !operateData || size <= 0 || offset < 0 || offset >= size) return kErrNone;
  const uInt8 rest = (mechanism >> 1) & 1;
  if ((mechanism & 1) == rest) return kErrNone;
  // Mouse tracking of panel objects is not built: no control is ever held
  // down while the diagram reads it, so checkTracking changes nothing.
  (void)checkTracking;
  bool needQueue = false;
  {
    EntryLock lock(header);
    needQueue = !header->diagramWaiting || header->displayPending;
    operateData[2 * size + offset] = rest;
    header->panelWaiting = header->diagramWaiting = 1;
    if (needQueue) header->displayPending = 0;
    SignalFPActivity(ds);
  }
  if (!needQueue) return kErrNone;
  return UpdateQueueAdd(ds, index, 0, kUQUpdateControl);
}

MgErr FPDCOTxToDS(UPtr ds, int32 index, int32 fireEvent) {
  FPDCO *c = EntryAt(ds, index);
  if (!c) return kErrNone;
  const UPtr value = FPDCOData(ds, c, kCopyValue);
  const MgErr err = FPDCOWrite(ds, index, value, kFPDCOWritePanel);
  FPDCOPublishValue(ds, c, index, value);
  RTSendPanelMessage(DSField<UHandle>(ds, ZR_DS_SELF_HANDLE), kOpUserUpdateDCODisplay, index, 0, 0);
  if (err != kErrNone) return err;
  return fireEvent ? FPPReportValueChange(DSOwnerVI(ds), index) : kErrNone;
}

void FPDCOPublishValue(UPtr ds, const FPDCO *c, int32 index, const void *value) {
  VI *vi = DSOwnerVI(ds);
  if (vi && vi->dataSharingBindings && FPDCOPublishes(c) && !(vi->execState & 1))
    PublishFluxport(vi->dataSharingBindings, index, value, ControllerValueType(ds, c));
}
