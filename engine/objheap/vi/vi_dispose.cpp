// Disposing a VI record (DisposeInstrument): everything the record holds
// is released, in an order where nothing is used after it went: its VI
// and scripting object references, pending events, its records on a
// target and its remote panels, the panel heap, the VI's place on the list
// and among other VIs' links, its types, handles, publics and name, then
// the record itself. A record that NewVICore left half made is disposed
// the same way: every part is released only when it is there.
#include "data/type_heap/type_heap.h"
#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/compiled_code.h"
#include "zr/data_sharing.h"
#include "zr/editor.h"
#include "zr/events.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/panel_mouse_tracking.h"
#include "zr/panel_windows.h"
#include "zr/server.h"
#include "zr/vi.h"
#include "zr/vi_data_space.h"
#include "zr/vi_refs.h"

#define OH_SOURCE "instr"

namespace {
void DisposeAZ(UHandle &h) {
  if (h) AZDisposeHandle(h);
  h = nullptr;
}

void DisposeTopLevelRecords(VI *vi) {
  if (vi->topLevelFile) {
    auto *record = reinterpret_cast<VITopLevelFileRecord *>(*vi->topLevelFile);
    (void)FDestroyPath(&record->path);
    for (UHandle h : {record->stringList, record->first, record->second, record->controlMap})
      if (h) AZDisposeHandle(h);
  }
  DisposeAZ(vi->topLevelFile);
  DisposeAZ(vi->topLevel);
}

// Takes the VI out of the links of the VIs it calls, that call it and
// that it is a proxy caller of, so that no other record keeps its address.
void UnlinkFromOtherVIs(VI *vi) {
  for (int32 i = 0; i < vi->subVIs.Count(); ++i) {
    VI *callee = *vi->subVIs.At(i);
    (void)callee->callers.RemoveKey(vi);
    (void)callee->proxyCallers.RemoveKey(vi);
  }
  for (int32 i = 0; i < vi->callers.Count(); ++i) (void)(*vi->callers.At(i))->subVIs.RemoveKey(vi);
  for (int32 i = 0; i < vi->proxyCallers.Count(); ++i) (void)(*vi->proxyCallers.At(i))->subVIs.RemoveKey(vi);
}
}  // namespace

void DisposeInstrument(VI *vi, Bool32 unlink) {
  if (!vi) return;
  if (ExecStateIsRunning(vi->execState)) OH_INTERNAL("Disposing VI without calling Reset on it!");
  if (vi->name)
    while (!VIIsPurgeable(vi)) (void)SetPurgeability(vi, 1);
  DisposeVIRefList(vi);
  ScriptingObjRefsDropVI(vi);
  (void)WFlushEventsIf(PurgeVIEvents, reinterpret_cast<intptr_t>(vi));
  TargetReleaseVIRecords(vi);
  ReleaseRemoteState(vi);
  if (unlink) vi->viFlags3 |= kVI3BeingDisposed;
  if (vi->fpHeap) DisposePanelHeap(vi->fpHeap);
  vi->fpHeap = nullptr;
  if (vi->dataSpace) DisposeDataSpace(vi->dataSpace, unlink != 0);
  // Every listed VI leaves the list, whatever its kind: a VI loaded from a
  // file is listed too, and a record left listed would dangle.
  (void)RemoveFromTestSet(vi);
  UnlinkFromOtherVIs(vi);
  if (HasInstrTypeRec(vi)) (void)DisposeInstrTypeRec(vi);
  if (vi->icon) (void)IRelease(vi->icon);
  vi->icon = 0;
  DisposeAZ(vi->stateHandle);
  if (vi->dsTypeDesc) DSDisposeHandle(vi->dsTypeDesc);
  vi->dsTypeDesc = nullptr;
  if (vi->connPane) DSDisposeHandle(vi->connPane);
  vi->connPane = nullptr;
  LinkUnpublishValue(vi, vi->kind == kVIKindControl ? kLinkControl : kLinkVI);
  if (vi->kind != kVIKindProxyCaller && vi->kind != kVIKindProxy) DisposeVICode(vi->code);
  DisposeAZ(vi->cookieHandle);
  if (unlink) DisposeAZ(vi->linkInfo);
  DisposeAZ(vi->panelAux);
  DisposeMouseTrackBuffer(vi);
  DisposeTopLevelRecords(vi);
  (void)FDestroyPath(&vi->path);
  DisposeAZ(vi->customTitle);
  DataSharingDisposeBindings(vi);
  VITagsDisposeStore(vi);
  DisposeVIInfoResources(vi);
  ReleaseLinkerName(vi->name);
  vi->name = nullptr;
  if (vi->openResFile) (void)RCloseFile(vi->openResFile);
  vi->openResFile = 0;
  vi->~VI();
  AZDisposePtr(reinterpret_cast<UPtr>(vi));
  AZScheduleCompact();
}

#undef OH_SOURCE
