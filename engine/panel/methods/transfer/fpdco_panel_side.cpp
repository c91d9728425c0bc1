// The main thread's side of a data controller's transfer record: the
// drained control update that moves the transfer copy into the operate
// data (buffer 0, the panel's copy) and displays it, the refresh of a
// panel from its data space, the show-state bits that tell writers whether
// an update is worth queueing, and the panel's own value going back to the
// diagram. The operate data and the previous value (buffer 3) belong to
// the main thread; the transfer copy is read under the entry lock.
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "exec/queues/queues_lock.h"
#include "panel/draw/panel_draw_internal.h"
#include "panel/methods/transfer/chart_history_record.h"
#include "panel/objects/panel_heap_checks.h"
#include "zr/app.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/fpdco.h"
#include "zr/obj_class.h"
#include "zr/panel_core.h"
#include "zr/panel_draw.h"
#include "zr/panel_editor.h"
#include "zr/panel_object.h"
#include "zr/server.h"
#include "zr/thread.h"
#include "zr/typed_data.h"
#include "zr/update_queue.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"
#include "zr/window_port.h"

namespace {

using namespace panelobj;

// The panel's data controller at the position of its controller list; 0
// when the list has no data controller there. *foundPanel (may be null)
// is the heap's panel (PanelFrontPanelOf), 0 when it has none.
int32 PanelControllerAt(ObjHeap heap, int32 position, int32 *foundPanel = nullptr) {
  const int32 panel = PanelFrontPanelOf(heap);
  if (foundPanel) *foundPanel = panel;
  if (!panel) return 0;
  const int32 list = PanelRecord<PanelFrontPanel>(heap, panel)->cluster.elements;
  if (position < 0 || position >= ListCount(heap, list)) return 0;
  const int32 controller = ListEntry(heap, list, position);
  return HoldsRecord(heap, controller, sizeof(PanelFPDCO)) &&
                 ObjIsKindOf(heap, controller, kClassFrontPanelDataController)
             ? controller
             : 0;
}

bool IsPanelHeap(ObjHeap heap) { return heap && IsObjHeap(heap) && (*heap)->kind == kObjHeapFrontPanel; }

int32 PanelControllerCount(ObjHeap heap) {
  const int32 panel = PanelFrontPanelOf(heap);
  if (!panel) return 0;
  return ListCount(heap, PanelRecord<PanelFrontPanel>(heap, panel)->cluster.elements);
}

int32 DisplayOf(ObjHeap heap, int32 controller) {
  const int32 control = PanelRecord<PanelFPDCO>(heap, controller)->display;
  return HoldsRecord(heap, control, sizeof(PanelPart)) ? control : 0;
}

// The data space the panel is bound to.
UPtr PanelDS(ObjHeap heap) {
  const UHandle h = heap ? GetFPHeapDataSpace(heap) : nullptr;
  return h ? *h : nullptr;
}

FPDCO *EntryOf(UPtr ds, int32 index) {
  return ds && DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) && index >= 0 && index < DSControllerCount(ds)
             ? DSController(ds, index)
             : nullptr;
}

// Whether the entry was queued for a panel that has closed since: the
// data space let its heap go (or names one disposed of), or its window
// closed and the control is not displayed always. A control that
// publishes its value queues for its binding as well.
bool ForAClosedPanel(UPtr ds, const FPDCO *c, ObjHeap heap) {
  if (FPDCOPublishes(c)) return false;
  if (!heap) return true;
  return !DSByte(ds, ZR_DS_PANEL_OPEN) && !(FPDCOTransfer(ds, c)->showState & kShowDisplayAlways);
}

// Shows the operate data of a data controller of the heap's panel (as
// PanelFrontPanelOf answers it), whose control DisplayOf found (0: none);
// the previous value only when it was kept and the control is not waiting
// for a full redraw (its panel just opened).
void Display(ObjHeap heap, int32 controller, int32 control, int32 panel, const void *previous, const void *value) {
  const bool stale = control && (PanelPartOf(heap, control)->flags & kPartStaleDisplay);
  (void)paneldraw::FPDisplayValOnPanel(heap, controller, panel, stale ? nullptr : previous, value);
  if (control) PanelPartOf(heap, control)->flags &= ~kPartStaleDisplay;
}

}  // namespace

void FPDCOUpdateControl(UPtr ds, int32 index, ObjHeap heap) {
  const int32 count = ds ? DSControllerCount(ds) : 0;
  if (count <= 0 || !DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS)) return DWarn("No FPDCOTable Entry");
  if (index < 0 || index >= count) return DWarn("FPDCO index out of table range");
  FPDCO *c = DSController(ds, index);
  FPDCOTransferHeader *header = FPDCOTransfer(ds, c);
  UPtr value = FPDCOData(ds, c, kCopyValue);
  UPtr previous = FPDCOData(ds, c, kCopyOld);
  const PanelTransferSettings &settings = PanelTransfer();
  bool havePrevious = settings.useOldData && settings.useOldDataOnArrays;
  // A deep copy: releasing the previous value never frees the operate
  // data's handles.
  if (havePrevious && CopyControllerValue(ds, c, value, previous) != kErrNone) havePrevious = false;
  {
    QueuePathLock lock(FPDCOEntryLock(header));
    if (const MgErr err = CopyControllerValue(ds, c, FPDCOData(ds, c, kCopyTransfer), value))
      DWarn("update of controller %ld: its value was not moved (%ld)", long(index), long(err));
    header->diagramWaiting = 0;
  }
  if (c->flagsByte & kFPDCOHasChartHistory) UpdateChartHistoryRecord(ds, index);
  VI *vi = DSOwnerVI(ds);
  if (!IsPanelHeap(heap)) heap = nullptr;
  int32 panel = 0;
  const int32 controller = heap ? PanelControllerAt(heap, index, &panel) : 0;
  const bool strayed = heap && !controller;
  // The value waits in the operate data, which the panel shows when it
  // opens.
  if (!strayed && ForAClosedPanel(ds, c, heap)) DPrintf("update of controller %ld: its panel has closed", long(index));
  if (controller) {
    const int32 control = DisplayOf(heap, controller);
    if (vi && vi->kind == kVIKindUnlisted && control && (PanelPartOf(heap, control)->flags & kPartGreyed)) {
      PanelPartOf(heap, control)->flags &= ~kPartGreyed;
      (void)oInval(heap, control, 0);
    }
    NoteUpdateShown();
    // The invalidation above changes no object of the heap: the control
    // found stays the one to show.
    Display(heap, controller, control, panel, havePrevious ? previous : nullptr, value);
  }
  // The previous value's handles are released once it was shown (or when
  // there is nothing to show it); a flat value holds none, and its type is
  // not looked up.
  const TypeDesc *type = havePrevious && !c->flat ? ControllerValueType(ds, c) : nullptr;
  if (type && TDHasHandles(type, 1)) (void)DeflateSubData(type, previous, previous + c->dataSize);
  if (strayed) return DWarn("update names no data controller of the panel");
  if (RTIsEmbeddedTarget() && (controller || DSByte(ds, ZR_DS_PANEL_OPEN)))
    (void)RTSendScheduleDCOUpdate(DSField<UHandle>(ds, ZR_DS_SELF_HANDLE), index);
  if (VIHasActiveObserver(vi)) FPPReportNewValue(vi, index);
  FPDCOPublishValue(ds, c, index, value);
}

int32 FPDCOPullDiagramValue(UPtr ds, int32 index) {
  FPDCO *c = EntryOf(ds, index);
  if (!c) return 0;
  FPDCOTransferHeader *header = FPDCOTransfer(ds, c);
  if (!header->diagramWaiting || (header->showState & kShowHidden)) return 0;
  (void)FPDCORead(ds, index, FPDCOData(ds, c, kCopyValue), kFPDCOReadPanel);
  return 1;
}

int32 CalcFPDCOOpDSO(ObjHeap heap, int32 fpdco, const TypeDesc *type) {
  if (!HoldsRecord(heap, fpdco, sizeof(PanelFPDCO))) return 0;
  const int32 dsOffset = PanelRecord<PanelFPDCO>(heap, fpdco)->place.dsOffset;
  if (dsOffset <= 0) {
    // A stored heap can hold one: reported, and no place answered.
    DWarn("bad dsOffset in CalcFPDCOOpDSO()");
    return 0;
  }
  if (!type) {
    const int32 control = DisplayOf(heap, fpdco);
    if (control && HoldsRecord(heap, control, sizeof(PanelDDO)))
      type = FindTypeIDTD(heap, PanelRecord<PanelDDO>(heap, control)->typeId, 0);
  }
  constexpr int32 kHeaderSize = int32(sizeof(FPDCOTransferHeader));
  return type ? AlignDatum(type, dsOffset + kHeaderSize) : dsOffset + kHeaderSize;
}

int32 FindFPDCOIndex(ObjHeap heap, int32 fpdco, UPtr ds) {
  if (!ds || !HoldsRecord(heap, fpdco, sizeof(PanelFPDCO))) return -1;
  const int32 dsOffset = PanelRecord<PanelFPDCO>(heap, fpdco)->place.dsOffset;
  if (dsOffset <= 0 || !DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS)) return -1;
  for (int32 i = 0; i < DSControllerCount(ds); ++i)
    if (DSController(ds, i)->headerOffset == dsOffset) return i;
  return -1;
}

int32 FPDCOReadFromDS(ObjHeap heap, int32 fpdco, const TypeDesc *type) {
  const int32 offset = CalcFPDCOOpDSO(heap, fpdco, type);
  UPtr ds = PanelDS(heap);
  const int32 index = FindFPDCOIndex(heap, fpdco, ds);
  if (index < 0) return offset;
  FPDCO *c = DSController(ds, index);
  if (!FPDCOTransfer(ds, c)->diagramWaiting) return offset;
  UPtr value = FPDCOData(ds, c, kCopyValue);
  (void)FPDCORead(ds, index, value, kFPDCOReadPanel);
  NoteUpdateShown();
  Display(heap, fpdco, DisplayOf(heap, fpdco), PanelFrontPanelOf(heap), nullptr, value);
  return offset;
}

void FPRefreshAllFromDS(ObjHeap heap, UPtr ds) {
  if (!IsPanelHeap(heap) || !ds || DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP) != heap) return;
  const int32 n = PanelControllerCount(heap);
  for (int32 i = 0; i < n; ++i)
    if (const int32 controller = PanelControllerAt(heap, i)) (void)FPDCOReadFromDS(heap, controller, nullptr);
  RTSendPanelMessage(DSField<UHandle>(ds, ZR_DS_SELF_HANDLE), kOpFPHeapOpValueUpdate, 0, 0, 0);
}

void SetShowState(UPtr ds, int32 index, uInt8 set, uInt8 mask) {
  FPDCO *c = EntryOf(ds, index);
  if (!c) return;
  RTSendPanelMessage(DSField<UHandle>(ds, ZR_DS_SELF_HANDLE), kOpFPDCOOpFlagsSet, index, set, mask);
  uInt8 &state = FPDCOTransfer(ds, c)->showState;
  state = uInt8((state & ~mask) | set);
}

void ComputeShowState(UHandle dsHandle, ObjHeap heap, int32 index) {
  UPtr ds = dsHandle ? *dsHandle : nullptr;
  if (!EntryOf(ds, index)) return;
  uInt8 set = 0, mask = kShowHidden | kShowDisplayAlways;
  if (IsPanelHeap(heap) && PanelControllerCount(heap) == DSControllerCount(ds)) {
    const VI *vi = DSOwnerVI(ds);
    if ((heap && *heap && ((*heap)->flags & 0x1000000)) || (vi && (vi->viFlags4 & 0x8000)) ||
        VIHasActiveObserver(vi)) {
      set = kShowDisplayAlways;
      mask = kShowHidden;
    } else if (const int32 controller = PanelControllerAt(heap, index)) {
      const int32 control = DisplayOf(heap, controller);
      if (control && (PanelPartOf(heap, control)->flags & kPartHidden)) {
        set = kShowHidden;
        mask = kShowDisplayAlways;
      }
    }
  }
  SetShowState(ds, index, set, mask);
}

void FPDCOShowStateChanged(ObjHeap heap, int32 fpdco) {
  if (!IsPanelHeap(heap) || !fpdco) return;
  // The controller's position in the panel's list, which is its place in
  // the table; searched from the end, where newly shown controls sit.
  int32 index = PanelControllerCount(heap) - 1;
  while (index >= 0 && PanelControllerAt(heap, index) != fpdco) --index;
  if (index < 0) return;
  const UHandle dsHandle = GetFPHeapDataSpace(heap);
  ComputeShowState(dsHandle, heap, index);
  FPDCO *c = EntryOf(dsHandle ? *dsHandle : nullptr, index);
  if (!c) return;
  // The control's display follows its value again (a hidden control kept
  // the text of the value before it was hidden), drawn into the engine's
  // hidden window: the caller's invalidation shows it.
  WSetupRec setup{};
  WSetup(ZRUtilityWindow(), &setup);
  (void)ObjDisplayValNoUndo(heap, fpdco, nullptr, FPDCOData(*dsHandle, c, kCopyValue));
  WRestore(&setup);
}

void FPDCONotifyCode(ObjHeap heap, int32 displayObject) {
  UPtr ds = IsPanelHeap(heap) ? PanelDS(heap) : nullptr;
  const VI *vi = ds ? DSOwnerVI(ds) : nullptr;
  if (!vi || vi->kind == kVIKindPanelOnly) return;
  const int32 index = FindFPDCOIndex(heap, GetOwningFPDCO(heap, displayObject), ds);
  if (index < 0) return;
  if (const MgErr err = CodeDCONotifyMsg(ds, index))
    DWarn("controller %ld not noted by the code (%ld)", long(index), long(err));
}

void FPDCOValueChanged(ObjHeap heap, int32 fpdco, int32 fireEvent) {
  UPtr ds = PanelDS(heap);
  const VI *vi = ds ? DSOwnerVI(ds) : nullptr;
  if (!ds || (vi && vi->kind == kVIKindPanelOnly) || !DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS)) return;
  const int32 index = FindFPDCOIndex(heap, fpdco, ds);
  if (index >= 0) (void)FPDCOTxToDS(ds, index, fireEvent);
}
