// Laying out a VI's data space again through the compile state: the panel
// object's private-data method appends its areas to the type map and
// grows the sizes the state records; finishing gives the data space and
// its type map those sizes.
#include "objheap/heap/objheap_internal.h"
#include "zr/data_size.h"
#include "zr/ds_exec.h"
#include "zr/exec_abi.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/vi_data_space.h"

#define OH_SOURCE "dspace"

namespace {
// Callers' slots name the data space: each caller bound to it, and each
// clone of a reentrant caller, is patched again. The callers of a
// reentrant VI hold clones of their own, which did not move; patching them
// again would make new ones.
void RepatchClients(UHandle dsHandle) {
  LinkObj *pub = LinkDataSpacePublic(dsHandle);
  const VI *vi = DSField<VI *>(*dsHandle, ZR_DS_VI);
  if (!pub || (vi && (vi->viFlags & kVIReentrant) && vi->code)) return;
  for (int32 i = 0; i < pub->clients.Count(); ++i) {
    LinkRef *client = *pub->clients.At(i);
    client->Patch(pub, kLinkAllOffsets);
    for (int32 c = 0; client->owner && c < LinkObjCloneCount(client->owner); ++c)
      client->Patch(pub, kLinkAllOffsets, LinkObjCloneAt(client->owner, c));
  }
}

// The header's pointers into its own block after the block moved: the
// self pointer, the root element's data space, the code's entry points and
// the callers' slots.
void RepointMovedDataSpace(UHandle dsHandle) {
  UPtr ds = *dsHandle;
  DSField<UPtr>(ds, ZR_DS_SELF_POINTER) = ds;
  QE *root = DSRootElement(ds);
  if (root->dataSpace) root->dataSpace = ds;
  if (DSField<uintptr_t>(ds, ZR_DS_CODE_WORD) && BuildDSEntryPoints(ds) != kErrNone) {
    if (VI *vi = DSOwnerVI(ds)) vi->viFlags |= 0x10000;
  }
  RepatchClients(dsHandle);
}
}  // namespace

MgErr SetCompileDataSpace(VI *vi) {
  UHandle ds = vi ? vi->dataSpace : nullptr;
  UHandle typeMap = ds ? DSField<UHandle>(*ds, ZR_DS_TYPE_MAP) : nullptr;
  if (!typeMap) return kErrArg;
  if (const MgErr err = AcquireGCompile()) return err;
  GCompileState *state = GCompile();
  state->dataSpace = ds;
  state->typeMap = typeMap;
  state->dsSize = DSGetHandleSize(ds);
  state->typeMapSize = DSGetHandleSize(typeMap);
  state->elementCount = TDGetU16(*typeMap, 4);
  return kErrNone;
}

MgErr FinishDSGlobals(void) {
  GCompileState *state = GCompile();
  if (state->depth == 0 || !state->dataSpace) {
    OH_WARN("DS Globals are not in use");
    return kErrArg;
  }
  UHandle ds = state->dataSpace;
  MgErr err = DSSetHSzClr(ds, state->dsSize);
  if (!err) err = DSSetHSzClr(state->typeMap, state->typeMapSize);
  if (!err) {
    TypeDesc *td = *state->typeMap;
    TDPutU16(td, 0, uInt16(state->typeMapSize > 0xFFFF ? 0xFFFF : state->typeMapSize));
    TDPutU16(td, 4, uInt16(state->elementCount));
  }
  ReleaseGCompile();
  if (DSField<UPtr>(*ds, ZR_DS_SELF_POINTER) != *ds) RepointMovedDataSpace(ds);
  return err;
}

MgErr RelayoutDataSpace(ObjHeap heap, int32 object) {
  VI *vi = ObjHeapOwnerVI(heap);
  if (!vi || !vi->dataSpace) return kErrArg;
  if (ExecStateIsRunning(vi->execState)) return kErrArg;  // its clumps hold addresses inside the block
  if (const MgErr err = SetCompileDataSpace(vi)) return err;
  oAllocPrivateData(heap, object);
  const bool failed = GCompile()->error != 0;
  const MgErr err = FinishDSGlobals();
  return failed || err ? kErrMemFull : kErrNone;
}

#undef OH_SOURCE
