// Data-space clones of reentrant subVIs: each caller slot that a reentrant
// VI's data space is patched into gets a data space of its own, laid out
// by the callee's type map with its defaults, chained to the callee's main
// data space and listed in the callee public's clone list. The callee's
// own links are patched into the clone as into the main data space, and
// unpatched from it before it is disposed.
#include "objheap/heap/objheap_internal.h"
#include "zr/editor.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/typed_data.h"
#include "zr/vi.h"
#include "zr/vi_data_space.h"
#include "zr/vi_run.h"

#define OH_SOURCE "linker"

namespace {
// A data space from the callee's type map and defaults; NULL without
// memory.
UHandle NewCloneOf(UHandle calleeDS) {
  UHandle typeMap = DSField<UHandle>(*calleeDS, ZR_DS_TYPE_MAP);
  if (!typeMap || !*typeMap) return nullptr;
  UHandle clone = DSNewHClr(size_t(DSGetHandleSize(calleeDS)));
  if (!clone) return nullptr;
  if (InflateDefData(*typeMap, *clone) != kErrNone) {
    DeflateData(*typeMap, *clone, *clone + DSGetHandleSize(clone));
    DSDisposeHandle(clone);
    return nullptr;
  }
  DSField<UHandle>(*clone, ZR_DS_TYPE_MAP) = typeMap;
  DSField<VI *>(*clone, ZR_DS_VI) = DSField<VI *>(*calleeDS, ZR_DS_VI);
  return clone;
}

// The clone runs the callee's code: its procedure table takes the
// procedures that code gave the callee's main data space.
void TakeProcedures(UHandle clone, UHandle calleeDS) {
  auto *from = DSField<uintptr_t *>(*calleeDS, ZR_DS_PROC_TABLE);
  auto *to = DSField<uintptr_t *>(*clone, ZR_DS_PROC_TABLE);
  if (!from || !to) return;
  for (int32 i = 0; i < ZR_DS_PROC_TABLE_ENTRIES; ++i)
    if (!to[i]) to[i] = from[i];
}

// Readied by the code's own messages: CodeInitDSMsg lays the clone out
// (its queue elements, controllers and parameter table), then its controls
// take their defaults (not for a proxy caller, whose calls carry their
// values). A data space without those procedures (1) has nothing to ready.
MgErr ReadyForCalls(UHandle clone) {
  constexpr MgErr kNoProcedure = 1;
  MgErr err = CodeInitDSMsg(clone);
  if ((err == kErrNone || err == kNoProcedure) && DSField<VI *>(*clone, ZR_DS_VI)->kind != kVIKindProxyCaller)
    err = CodeSetAllDfltMsg(clone, 0);
  return err == kNoProcedure ? kErrNone : err;
}

void PatchLinksInto(LinkObj *calleePublic, UHandle clone) {
  for (int32 i = 0; i < calleePublic->references.Count(); ++i) {
    LinkRef *ref = *calleePublic->references.At(i);
    if (ref->target) ref->Patch(ref->target, kLinkAllOffsets, clone);
  }
}
}  // namespace

namespace objheap {

UHandle LinkMakeClone(LinkObj *calleePublic) {
  UHandle calleeDS = static_cast<UHandle>(calleePublic->value);
  UHandle clone = calleeDS && *calleeDS ? NewCloneOf(calleeDS) : nullptr;
  if (!clone) {
    OneButtonAlert("*Reentrant data space could not be Cloned!!", nullptr);
    return nullptr;
  }
  if (LinkListAppend(&calleePublic->cloneList, int32(uintptr_t(clone))) != kErrNone) {
    DisposeDataSpace(clone, false);
    OneButtonAlert("*Reentrant data space could not be Cloned!!", nullptr);
    return nullptr;
  }
  PatchLinksInto(calleePublic, clone);
  MgErr err = InitDataSpace(clone);
  if (err == kErrNone) {
    TakeProcedures(clone, static_cast<UHandle>(calleePublic->value));
    err = ReadyForCalls(clone);
  }
  if (err != kErrNone) {
    LinkDisposeClone(calleePublic, clone);
    OneButtonAlert("*Reentrant data space could not be Cloned!!", nullptr);
    return nullptr;
  }
  return clone;
}

void LinkDisposeClone(LinkObj *calleePublic, UHandle clone) {
  const int32 count = LinkListCount(calleePublic->cloneList);
  for (int32 i = 0; i < count; ++i) {
    if (LinkListEntries(calleePublic->cloneList)[i] != int32(uintptr_t(clone))) continue;
    LinkListRemoveAt(calleePublic->cloneList, i);
    for (int32 k = 0; k < calleePublic->references.Count(); ++k) {
      LinkRef *ref = *calleePublic->references.At(k);
      if (ref->target) ref->UnPatch(kLinkAllOffsets, clone);
    }
    DisposeDataSpace(clone, false);
    return;
  }
  OH_WARN("a clone that its public does not list");
}

}  // namespace objheap

#undef OH_SOURCE
