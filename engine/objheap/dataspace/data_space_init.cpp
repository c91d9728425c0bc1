// Binding a data space to its VI, and the bare data space of a panel-only
// VI.
#include <cstring>
#include <initializer_list>

#include "objheap/heap/objheap_internal.h"
#include "zr/compiled_code.h"
#include "zr/data_size.h"
#include "zr/ds_exec.h"
#include "zr/exec.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/typed_data.h"
#include "zr/update_queue.h"
#include "zr/vi_data_space.h"

// Prepares data spaces in two steps that callers run in order: one allocates a header-only block
// and ties it to a VI, the other fills in the header of a block that already names its VI. Filling
// in splits on whether the VI's current data space is this one: a main data space takes its
// settings from the VI and its panel, a clone joins the main one's chain and borrows its shared
// parts. Both then get the same self links, serial number, execution record and occurrence.
#define OH_SOURCE "dspace"

namespace {
constexpr int32 kUpdateQueueCapacity = 16;

// Serial numbers of initialised data spaces, from 1.
int32 gNextSerial = 1;

uInt8 &Byte(UPtr ds, int32 offset) { return DSField<uInt8>(ds, offset); }

void InitMain(UHandle dsHandle, VI *vi, bool threaded) {
  UPtr ds = *dsHandle;
  Byte(ds, ZR_DS_SUSPEND_WHEN_CALLED) = (vi->viFlags & 0x1000) ? 1 : 0;
  // Without 0x8000 the result stays 0 whatever the other two flags say; with all three set it is 1
  // + 2 + 4 = 7.
  uInt8 panelCall = 0;
  if (vi->viFlags & 0x8000) {
    panelCall = 1;
    if (vi->viFlags & 0x40) panelCall += 2;
    if (vi->viFlags2 & 0x1000000) panelCall += 4;
  }
  Byte(ds, ZR_DS_PANEL_CALL_OPTIONS) = panelCall;
  if (ObjHeap panel = vi->fpHeap) {
    DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP) = panel;
    if (const int32 root = (*panel)->root) {
      uInt8 *record = reinterpret_cast<uInt8 *>(*panel) + root;
      // The panel's root record holds the handle itself; GivePanelBack compares this slot with a
      // clone's handle on disposal.
      std::memcpy(record + kHdrExtDataSpace, &dsHandle, sizeof dsHandle);
      uInt32 window;
      std::memcpy(&window, record + kHdrExtWindow, sizeof window);
      if (window) Byte(ds, ZR_DS_PANEL_OPEN) = 1;
    }
    Byte(ds, ZR_DS_KEEP_UPDATING) = 1;
  } else {
    const bool keep = (vi->viFlags & 0x40000) || (vi->viFlags3 & 0x1) || vi->dataSharingBindings || vi->remotePanel;
    Byte(ds, ZR_DS_KEEP_UPDATING) = keep ? 1 : 0;
  }
  HeapUpdateQueue *&queue = DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE);
  // An existing queue is kept, so initialising the same data space again does not replace a queue
  // its clones also point to.
  if (threaded && !queue) queue = NewUpdateQueue(kUpdateQueueCapacity);
}

// A clone goes into the chain right after the main data space and shares
// its update queue, shared block and shared word.
void InitClone(UHandle clone, UHandle main) {
  UPtr ds = *clone;
  UPtr head = *main;
  // The clone must take the old link before the head is changed, or it would link to itself: main
  // -> A becomes main -> B -> A.
  DSField<UHandle>(ds, ZR_DS_NEXT_CLONE) = DSField<UHandle>(head, ZR_DS_NEXT_CLONE);
  DSField<UHandle>(head, ZR_DS_NEXT_CLONE) = clone;
  Byte(ds, ZR_DS_KEEP_UPDATING) = 0;
  Byte(ds, ZR_DS_PANEL_CALL_OPTIONS) = 0;
  Byte(ds, ZR_DS_SUSPEND_WHEN_CALLED) = 0;
  // These are borrowed copies as they stand now. DisposeDataSpace clears them in a clone and
  // leaves the freeing to the main data space.
  DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) = DSField<HeapUpdateQueue *>(head, ZR_DS_UPDATE_QUEUE);
  DSField<UPtr>(ds, ZR_DS_SHARED_BLOCK) = DSField<UPtr>(head, ZR_DS_SHARED_BLOCK);
  DSField<uInt32>(ds, ZR_DS_CLONE_SHARED_WORD) = DSField<uInt32>(head, ZR_DS_CLONE_SHARED_WORD);
}
}  // namespace

MgErr InitDataSpace(UHandle dsHandle) {
  VI *vi = dsHandle && *dsHandle ? DSField<VI *>(*dsHandle, ZR_DS_VI) : nullptr;
  if (!vi) {
    OH_WARN("InitDataSpace: no ds/vi!");
    return kErrArg;
  }
  const bool threaded = ExecMultithreaded();
  UPtr ds = *dsHandle;
  Byte(ds, ZR_DS_THREADED) = threaded ? 1 : 0;
  Byte(ds, ZR_DS_OPENED_FOR_CALL) = 0;
  // A VI with no data space yet also takes the main path, but vi->dataSpace is not set here.
  if (vi->dataSpace == dsHandle || !vi->dataSpace)
    InitMain(dsHandle, vi, threaded);
  else
    InitClone(dsHandle, vi->dataSpace);

  // FinishDSGlobals compares this with the handle's current block to detect that the block moved.
  DSField<UPtr>(ds, ZR_DS_SELF_POINTER) = ds;
  DSField<UHandle>(ds, ZR_DS_SELF_HANDLE) = dsHandle;
  DSField<Path>(ds, ZR_DS_PATH) = vi->path;
  Byte(ds, ZR_DS_START_PRIORITY) = uInt8(vi->priority);
  for (int32 offset : {ZR_DS_OPEN_PANEL, ZR_DS_SUSPEND, ZR_DS_CALLER_FLAGS, ZR_DS_BUSY, ZR_DS_BUFFERS_READY})
    Byte(ds, offset) = 0;
  uInt8 runEnd = 0;
  if (vi->instrState & 0x20) runEnd += 1;
  if (vi->instrState & 0x8000) runEnd += 2;
  Byte(ds, ZR_DS_RUN_END_OPTIONS) = runEnd;
  Byte(ds, ZR_DS_BUFFERS_RELEASED) = 1;
  InitDSExecState(ds);
  DSField<int32>(ds, ZR_DS_SERIAL) = gNextSerial++;
  DSField<int32>(ds, ZR_DS_WORD_80) = 0;
  DSField<int32>(ds, ZR_DS_WORD_84) = 0;

  const bool noOwnCode = (vi->viFlags & 0x20000) != 0;
  const uInt32 codeWord = vi->code ? uInt32(vi->code->address) : 0;
  DSField<uInt32>(ds, ZR_DS_CODE_WORD) = codeWord;
  const MgErr execRecord = InitDSExecRecord(ds, noOwnCode);
  const MgErr entryPoints = noOwnCode ? kErrNone : BuildDSEntryPoints(ds);
  // The failure is kept on the VI as well, since only kErrMemFull from this step reaches the
  // result below.
  if (entryPoints != kErrNone) vi->viFlags |= 0x10000;
  DSField<uInt32>(ds, ZR_DS_TAG) = kTagDATA;
  const Occurrence done = AllocOccur();
  DSField<Occurrence>(ds, ZR_DS_DONE_OCCURRENCE) = done;
  // What could not be made is reported; what was made is released with the
  // data space.
  const bool queueMissing = threaded && !DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE);
  return execRecord || entryPoints == kErrMemFull || !done || queueMissing ? kErrMemFull : kErrNone;
}

MgErr NewVIDataSpace(VI *vi) {
  // A cluster of one element: the header, 336 opaque bytes aligned to 4.
  constexpr int32 kTypeMapSize = 16;
  UHandle typeMap = DSNewHClr(kTypeMapSize);
  if (!typeMap) return kErrMemFull;
  TypeDesc *td = *typeMap;
  // The sizes nest: the element takes 2 + 2 + 4 + 2 = 10 bytes and starts at offset 6, which makes
  // 16 in all.
  TDPutU16(td, 0, kTypeMapSize);
  TDPutU16(td, 2, TypeCode::Cluster);
  TDPutU16(td, 4, 1);
  TDPutU16(td, 6, 10);
  TDPutU16(td, 8, TypeCode::OpaqueBlock);
  TDPutI32(td, 10, ZR_DS_HEADER_SIZE);
  TDPutU16(td, 14, 4);

  UHandle ds = DSNewHClr(size_t(DataSize(*typeMap)));
  if (!ds || InflateDefData(*typeMap, *ds) != kErrNone) {
    DSDisposeHandle(ds);
    DSDisposeHandle(typeMap);
    return kErrMemFull;
  }
  DSField<UHandle>(*ds, ZR_DS_TYPE_MAP) = typeMap;
  DSField<VI *>(*ds, ZR_DS_VI) = vi;
  // From here InitDataSpace treats this block as the main data space.
  vi->dataSpace = ds;
  vi->dsTypeDesc = typeMap;
  return kErrNone;
}

#undef OH_SOURCE
