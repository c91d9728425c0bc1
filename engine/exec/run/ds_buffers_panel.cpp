// The binding of a front panel to a data space and the flags that decide
// whether running code must report to the panel at calls and at the end
// of a call; a rebound panel's window is redrawn. (The remote-panel
// service, which would be told of each change, has nothing to do with it:
// no remote panel is served.)
#include <cstring>

#include "zr/ds_buffers.h"
#include "zr/exec_abi.h"
#include "zr/fpdco.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace {
// The root record word of a front-panel heap, null for another heap.
uInt8 *PanelRootWord(ObjHeap panel, int32 word) {
  if (!panel || !*panel || (*panel)->kind != kObjHeapFrontPanel || !(*panel)->root) return nullptr;
  return reinterpret_cast<uInt8 *>(*panel) + (*panel)->root + word;
}

UHandle PanelDataSpace(ObjHeap panel) {
  const uInt8 *word = PanelRootWord(panel, kHdrExtDataSpace);
  UHandle ds = nullptr;
  if (word) std::memcpy(&ds, word, sizeof ds);
  return ds;
}

WindHandle PanelWindow(ObjHeap panel) {
  const uInt8 *word = PanelRootWord(panel, kHdrExtWindow);
  WindHandle window = 0;
  if (word) std::memcpy(&window, word, sizeof window);
  return window;
}

// A rebound panel shows other values at once: the user hears it and the
// whole window is redrawn.
void RedrawRebound(WindHandle window) {
  if (!WIsListedWindow(window)) return;
  Rect content;
  WGetRect(window, &content);
  WBeep();
  WInvalRect(window, &content);
  WUpdate(window);
}

// Whether the VI keeps its controls updated without a panel of its own.
bool VIKeepsUpdating(const VI *vi) {
  return (vi->viFlags & 0x40000) || (vi->viFlags3 & 0x1) || vi->dataSharingBindings || vi->remotePanel;
}

bool IsVIOwnDataSpace(UPtr ds, const VI *vi) { return vi && vi->dataSpace && *vi->dataSpace == ds; }
}  // namespace

void DSAttachPanel(UPtr ds, ObjHeap panel, bool keep, int32 /*remote*/) {
  if (!ds) return;
  DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP) = panel;
  // Writers queue an update only for what the attached panel shows.
  const UHandle self = DSField<UHandle>(ds, ZR_DS_SELF_HANDLE);
  for (int32 i = 0; self && i < DSControllerCount(ds); ++i) ComputeShowState(self, panel, i);
  const VI *vi = DSOwnerVI(ds);
  if (!panel && IsVIOwnDataSpace(ds, vi)) keep = VIKeepsUpdating(vi);
  DSByte(ds, ZR_DS_KEEP_UPDATING) = keep ? 1 : 0;
  DSByte(ds, ZR_DS_NEEDS_STAGE) = keep ? 1 : 0;
  DSRecalcUpdateFlags(ds);
}

void DSSetPanelOpen(ObjHeap panel, bool open) {
  UHandle ds = PanelDataSpace(panel);
  if (ds && *ds) DSByte(*ds, ZR_DS_PANEL_OPEN) = open ? 1 : 0;
}

void DSRecalcUpdateFlags(UPtr ds) {
  bool attention = DSByte(ds, ZR_DS_KEEP_UPDATING) || DSByte(ds, ZR_DS_PANEL_CALL_OPTIONS) ||
                   DSByte(ds, ZR_DS_SUSPEND_WHEN_CALLED) || DSByte(ds, ZR_DS_FIRST_INPUT_LIST);
  for (int32 i = 0; !attention && i < DSControllerCount(ds); ++i) attention = DSController(ds, i)->panelUpdate != 0;
  DSByte(ds, ZR_DS_ATTENTION) = attention ? 1 : 0;
  const bool finishWork =
      DSByte(ds, ZR_DS_RUN_END_OPTIONS) || DSByte(ds, ZR_DS_DEALLOC_REQUEST) || AnxiousDeallocation();
  uInt8 &finish = DSByte(ds, ZR_DS_FINISH);
  finish = uInt8((finish & ~1u) | (finishWork ? 1u : 0u));
}

void DSRebindPanel(ObjHeap panel, UPtr oldDs, UPtr newDs) {
  if (!PanelRootWord(panel, 0) || !newDs) return;
  if (oldDs) DSByte(oldDs, ZR_DS_PANEL_OPEN) = 0;
  const UHandle newHandle = DSField<UHandle>(newDs, ZR_DS_SELF_HANDLE);
  std::memcpy(PanelRootWord(panel, kHdrExtDataSpace), &newHandle, sizeof newHandle);
  DSAttachPanel(newDs, panel, true, 0);
  const WindHandle window = PanelWindow(panel);
  DSByte(newDs, ZR_DS_PANEL_OPEN) = window ? 1 : 0;
  if (oldDs) DSAttachPanel(oldDs, nullptr, false, 0);
  FPRefreshAllFromDS(panel, newDs);
  if (window) RedrawRebound(window);
}
