// Set-up and tear-down of a data space's data-controller table: the entry
// locks in the transfer headers, and the checks that an entry read from a
// VI file describes a transfer record inside its data space before any
// routine reads or writes through it.
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/fpdco.h"
#include "zr/thread.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr int32 kBuffers = 5;

MgErr BadEntry(int32 index, const char *why) {
  DWarn("data controller %ld of the data space %s", long(index), why);
  return kErrBadData;
}
}  // namespace

MgErr FPDCOSetTransferLock(FPDCOTransferHeader *header, int32 create) {
  if (create) return ThMutexCreate(&header->lock, nullptr);
  ThMutexDestroy(header->lock);
  header->lock = nullptr;
  return kErrNone;
}

void FPDCOInit(UPtr ds, FPDCO *controller, bool init) {
  FPDCOTransferHeader *header = FPDCOTransfer(ds, controller);
  header->panelWaiting = 0;
  header->diagramWaiting = 0;
  if (!init) return;
  *header = {};
  header->initCopy = controller->initByte ? 1 : 0;
  if (FPDCOSetTransferLock(header, 1) != kErrNone) DWarn("no lock for data controller %d", int(controller->index));
}

void FPDCODisposeTransferLocks(UPtr ds) {
  if (!ds || !DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS)) return;
  for (int32 i = 0; i < DSControllerCount(ds); ++i)
    (void)FPDCOSetTransferLock(FPDCOTransfer(ds, DSController(ds, i)), 0);
}

int64 FPDCORecordEnd(const FPDCO *controller) {
  return int64(controller->dataOffset) + int64(kBuffers) * controller->dataSize;
}

MgErr FPDCOCheckEntry(UPtr ds, int32 index, int32 areaSize, int32 dataSpaceSize) {
  const FPDCO *c = DSController(ds, index);
  if (c->copyProc >= kCopyProcCount) return BadEntry(index, "names a copy routine that does not exist");
  if (c->dataSize < 0 || c->elementSize < 0) return BadEntry(index, "has a negative size");
  const int64 header = c->headerOffset, data = c->dataOffset;
  if (header < ZR_DS_HEADER_SIZE) return BadEntry(index, "has its transfer record inside the data-space header");
  // The header holds the entry lock, a pointer.
  if (header % int64(alignof(FPDCOTransferHeader)) != 0) return BadEntry(index, "has a misaligned transfer record");
  // Each entry makes the lock of its own record: a record two entries
  // named would lose the first entry's lock.
  for (int32 earlier = 0; earlier < index; ++earlier)
    if (DSController(ds, earlier)->headerOffset == c->headerOffset)
      return BadEntry(index, "has the transfer record of an earlier data controller");
  // Set-up clears and locks the record's header: a record over the layout
  // record or the controller table would change the words set-up reads
  // the entries from (an entry's own offsets among them).
  const int64 areaEnd = header + int64(areaSize);
  if (header < ZR_DS_HEADER_SIZE + 4 * kLayoutWords)
    return BadEntry(index, "has its transfer record inside the layout record");
  const int64 table = DSField<UPtr>(ds, ZR_DS_CONTROLLERS) - ds;
  const int64 tableEnd = table + int64(DSControllerCount(ds)) * int64(sizeof(FPDCO));
  if (header < tableEnd && table < areaEnd) return BadEntry(index, "has its transfer record over the controller table");
  // The header and the five buffers lie inside the entry's own type-map
  // element, which lies inside the data space.
  if (data < header + int64(sizeof(FPDCOTransferHeader)) || FPDCORecordEnd(c) > areaEnd)
    return BadEntry(index, "has a transfer record past its data space");
  if (c->slotOffset != 0 &&
      (c->slotOffset < ZR_DS_HEADER_SIZE || int64(c->slotOffset) + int64(sizeof(void *)) > dataSpaceSize))
    return BadEntry(index, "has a diagram cell outside its data space");
  // Set-up writes a pointer into the cell: the same holds for it.
  const int64 cell = c->slotOffset, cellEnd = cell + int64(sizeof(void *));
  if (cell != 0 && (cell < ZR_DS_HEADER_SIZE + 4 * kLayoutWords || (cell < tableEnd && table < cellEnd)))
    return BadEntry(index, "has a diagram cell over the layout record or the controller table");
  if (c->dims > 0 && int32(c->firstElement) < 4 * int32(c->dims))
    return BadEntry(index, "has an array header too short for its dimensions");
  return kErrNone;
}
