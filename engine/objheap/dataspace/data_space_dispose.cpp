// Disposing a data space: what was registered to run for it runs now, what
// was posted for it is withdrawn, a clone leaves the chain and gives the
// panel back to the main data space; the main data space frees what it
// shares with its clones.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/clump_cleanup.h"
#include "zr/ds_exec.h"
#include "zr/events.h"
#include "zr/exec_abi.h"
#include "zr/fpdco.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/run_time_cleanup.h"
#include "zr/typed_data.h"
#include "zr/update_queue.h"
#include "zr/vi_data_space.h"
#include "zr/vi_run.h"

#define OH_SOURCE "dspace"

namespace {
// The notifications that runs of the data space posted (PostRunCode): the
// data space is their first object.
int32 RunPostsNaming(const WEventRec *event, intptr_t ds) {
  return (event->kind == kEvtVIEvent || event->kind == kEvtVIEventAlt) && event->GetI32(kVIEventObject) == int32(ds);
}

// Takes a clone out of the chain that starts at the main data space.
void UnlinkClone(UHandle main, UHandle clone) {
  for (UHandle at = main; at;) {
    UHandle &next = DSField<UHandle>(*at, ZR_DS_NEXT_CLONE);
    if (next == clone) {
      next = DSField<UHandle>(*clone, ZR_DS_NEXT_CLONE);
      break;
    }
    at = next;
  }
  DSField<UHandle>(*clone, ZR_DS_NEXT_CLONE) = nullptr;
}

// Clones left behind by a main data space being disposed lose what they
// shared with it, so that none of them later frees or drains it again.
void DetachClones(UHandle main) {
  UHandle clone = DSField<UHandle>(*main, ZR_DS_NEXT_CLONE);
  DSField<UHandle>(*main, ZR_DS_NEXT_CLONE) = nullptr;
  while (clone) {
    UPtr ds = *clone;
    clone = DSField<UHandle>(ds, ZR_DS_NEXT_CLONE);
    DSField<UHandle>(ds, ZR_DS_NEXT_CLONE) = nullptr;
    DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) = nullptr;
    DSField<UPtr>(ds, ZR_DS_SHARED_BLOCK) = nullptr;
    DSField<uInt32>(ds, ZR_DS_CLONE_SHARED_WORD) = 0;
  }
}

// The panel shows the main data space again when it showed the clone.
void GivePanelBack(VI *vi, UHandle clone) {
  ObjHeap panel = vi->fpHeap;
  if (!panel || !(*panel)->root) return;
  uInt8 *slot = reinterpret_cast<uInt8 *>(*panel) + (*panel)->root + kHdrExtDataSpace;
  UHandle shown;
  std::memcpy(&shown, slot, sizeof shown);
  if (shown == clone) std::memcpy(slot, &vi->dataSpace, sizeof vi->dataSpace);
}
}  // namespace

// unlink asks for the data space's links to go: its public is disposed,
// so its callers' slots are cleared (they wait for it again) and its own
// links are unpatched. A data space never outlives its public, so the
// public goes without unlink too: a slot left holding a freed data space
// would be called into.
void DisposeDataSpace(UHandle dsHandle, [[maybe_unused]] bool unlink) {
  if (!dsHandle || !*dsHandle) return;
  VI *vi = DSField<VI *>(*dsHandle, ZR_DS_VI);
  RTRunDataSpaceCleanupProcs(*dsHandle);
  LinkDisposePublic(LinkDataSpacePublic(dsHandle));
  DiscardUpdateQueue(*dsHandle);
  // Run events posted for the data space would name freed memory: those of
  // its runs name it first, the others through its handle.
  (void)WFlushEventsIf(RunPostsNaming, reinterpret_cast<intptr_t>(*dsHandle));
  (void)WFlushEventsIf(PurgeDSHeaderEvents, reinterpret_cast<intptr_t>(dsHandle));
  ReleaseDSExecRecords(*dsHandle);
  ResetDSRemove(*dsHandle);  // a reset list naming it would name freed memory
  UHandle typeMap = DSField<UHandle>(*dsHandle, ZR_DS_TYPE_MAP);
  if (!typeMap) OH_WARN("No typemap for dataspace");

  const bool isMain = !vi || vi->dataSpace == dsHandle;
  if (!isMain) {
    UnlinkClone(vi->dataSpace, dsHandle);
    DSField<HeapUpdateQueue *>(*dsHandle, ZR_DS_UPDATE_QUEUE) = nullptr;
    DSField<UPtr>(*dsHandle, ZR_DS_SHARED_BLOCK) = nullptr;
    DSField<uInt32>(*dsHandle, ZR_DS_CLONE_SHARED_WORD) = 0;
    GivePanelBack(vi, dsHandle);
  }
  DeallocOccur(DSField<Occurrence>(*dsHandle, ZR_DS_DONE_OCCURRENCE));
  DSField<Occurrence>(*dsHandle, ZR_DS_DONE_OCCURRENCE) = 0;
  const bool sharesOnly = vi && (vi->kind == 8 || vi->kind == 9);
  UPtr &shared = DSField<UPtr>(*dsHandle, ZR_DS_SHARED_BLOCK);
  if (isMain && !sharesOnly && shared) DSDisposePtr(shared);
  shared = nullptr;
  FPDCODisposeTransferLocks(*dsHandle);
  if (typeMap) DeflateData(*typeMap, *dsHandle, *dsHandle + DSGetHandleSize(dsHandle));
  ReleaseDSClumpRecords(*dsHandle);
  if (isMain) {
    if (DSField<UHandle>(*dsHandle, ZR_DS_NEXT_CLONE)) {
      OH_INTERNAL("Parallel Dataspaces not disposed");
      DetachClones(dsHandle);
    }
    if (vi) vi->dataSpace = nullptr;
    DisposeUpdateQueue(DSField<HeapUpdateQueue *>(*dsHandle, ZR_DS_UPDATE_QUEUE));
  }
  DSDisposeHandle(dsHandle);
}

#undef OH_SOURCE
