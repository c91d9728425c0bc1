// Dropping a closed panel's heap from memory, and the deferral counter that
// holds it back. A panel heap may go once its VI is closed and nothing
// needs the panel: no window, no pin, nothing kept only in memory, no
// remote panel. Disposing it unloads every object first, then releases
// what the heap owns and the heap itself.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/data_sharing.h"
#include "zr/editor.h"
#include "zr/event_filter.h"
#include "zr/event_oracle.h"
#include "zr/event_remote.h"
#include "zr/graph_scales.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/panel_core.h"
#include "zr/panel_windows.h"
#include "zr/subpanel_heaps.h"
#include "zr/vi.h"

#define OH_SOURCE "fpwindows"

namespace {
// instrState bits that keep a closed VI's heap.
constexpr uInt32 kInstrKeepsHeap = 0x20093000;
constexpr uInt32 kInstrPanelKept = 0x8000;
constexpr uInt32 kVIFlagsPanelKept = 0x100;
constexpr uInt32 kVI2PanelKept = 0x400;
constexpr uInt32 kVI3KeepsHeap = 0x4800;

bool IsPanelHeap(ObjHeap heap) { return heap && IsObjHeap(heap) && (*heap)->kind == kObjHeapFrontPanel && (*heap)->root; }

int16 DeferCount(ObjHeap heap) {
  int16 v;
  std::memcpy(&v, objheap::RootBytes(heap) + kHdrExtDeferCount, 2);
  return v;
}

void SetDeferCount(ObjHeap heap, int16 v) { std::memcpy(objheap::RootBytes(heap) + kHdrExtDeferCount, &v, 2); }

void DisposeRootHandle(ObjHeap heap, int32 offset) {
  const int32 word = objheap::RootWord(heap, offset);
  if (word) AZDisposeHandle(reinterpret_cast<UHandle>(uintptr_t(uInt32(word))));
  const int32 zero = 0;
  std::memcpy(objheap::RootBytes(heap) + offset, &zero, 4);
}

int32 UnloadObject(ObjHeap heap, int32 object) { return oUnload(heap, object); }

// VI kinds whose panel heap is marked disposed: all but the panel-only
// kinds (0 and 5) and the proxy (9).
bool MarksDisposedHeap(const VI *vi) {
  return vi && vi->kind != kVIKindPanelOnly && vi->kind != kVIKindPanelOnlyOwnDS && vi->kind != kVIKindProxy;
}

bool KeepsHeapForPanel(const VI *vi) {
  return !VIIsPurgeable(vi) || (vi->viFlags & kVIFlagsPanelKept) || (vi->instrState & kInstrPanelKept) ||
         (vi->viFlags2 & kVI2PanelKept);
}

}  // namespace

void FPHeapDeferInc(ObjHeap heap) {
  if (!IsPanelHeap(heap)) return;
  int16 count = int16(DeferCount(heap) + 1);
  if (count == 0) {
    OH_WARN("FP heap defer count wrapped");
    count = -1;
  }
  SetDeferCount(heap, count);
}

void FPHeapDeferDec(ObjHeap heap) {
  if (!IsPanelHeap(heap)) return;
  const int16 count = DeferCount(heap);
  if (count == 0) {
    OH_WARN("FP heap defer count already 0");
    return;
  }
  SetDeferCount(heap, int16(count - 1));
}

int32 FPHeapDeferCount(ObjHeap heap) { return IsPanelHeap(heap) ? uInt16(DeferCount(heap)) : 0; }

Bool32 DisposableHeap(ObjHeap heap) {
  if (!heap) {
    OH_INTERNAL("NULL heap passed to DisposableHeap");
    return 0;
  }
  const VI *vi = ObjHeapOwnerVI(heap);
  if (!vi || !vi->path || !FIsAPath(vi->path)) return 0;
  if (vi->viFlags3 & kVI3KeepInMemory) return 0;  // pinned
  if (!(vi->instrState & kInstrClosed) || (vi->instrState & kInstrKeepsHeap)) return 0;
  if (vi->panelWindow || vi->panelWindowCount || vi->diagramWindowCount) return 0;
  if ((*heap)->kind == kObjHeapFrontPanel && KeepsHeapForPanel(vi)) return 0;
  if ((vi->code && VIIsMemoryOnly(vi)) || vi->remotePanel) return 0;
  return (vi->viFlags3 & kVI3KeepsHeap) ? 0 : 1;
}

Bool32 DisposePanelHeapIfPossible(ObjHeap heap) {
  if (!DisposableHeap(heap)) return 0;
  while (FPHeapDeferCount(heap) != 0) FPHeapDeferDec(heap);
  (void)FPDetachAuxObject(heap);
  DisposePanelHeap(heap);
  return 1;
}

void DisposePanelHeap(ObjHeap heap) {
  if (!heap || !IsObjHeap(heap)) return;
  VI *vi = ObjHeapOwnerVI(heap);
  if (CurrentHeap() == heap) SetCurrentHeap(nullptr);
  if ((*heap)->root) {
    DisposeRootHandle(heap, kHdrExtBlock256);
    if ((*heap)->kind == kObjHeapFrontPanel) DisposeRootHandle(heap, kHdrExtRegion);
  }
  (void)CompactObjHeap(heap, UnloadObject);
  if (MarksDisposedHeap(vi)) (*heap)->flags |= kPanelHeapDisposed;
  // Whatever the kind: a public left behind would name a freed heap.
  LinkUnpublishValue(heap, kLinkPanelHeap);
  if ((*heap)->root && objheap::RootWord(heap, kHdrExtWindow)) OH_WARN("Disposing of heap with a window");
  if (vi) {
    DataSharingDropPanelBindings(vi, heap);
    VITagsDropHeap(vi, heap);
  }
  FPReleasePanelAux(heap);
  if (vi && vi->fpHeap == heap) vi->fpHeap = nullptr;
  (void)EventOracle::UnregisterVI(heap);
  // Pending filter actions, withheld input, scale ranges, messages held
  // for a remote panel's server and subpanel links of the panel would
  // otherwise outlive it.
  DropFilterData(heap);
  DropTrackingEvents(heap);
  DropGraphScales(heap);
  DropRemoteMsgs(heap);
  SubPanelForgetHeap(heap);
  (void)DisposeObjHeap(heap);
}

#undef OH_SOURCE
