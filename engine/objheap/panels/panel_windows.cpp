// Opening and closing a VI's front-panel window, and the VI's custom
// window title. The window is a window record whose reference value is the
// panel heap; the heap's root record and the VI record both name it while
// it is open.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/ds_buffers.h"
#include "zr/editor.h"
#include "zr/event_oracle.h"
#include "zr/fpdco.h"
#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/panel_core.h"
#include "zr/panel_load.h"
#include "zr/panel_object.h"
#include "zr/panel_windows.h"
#include "zr/printf.h"
#include "zr/strings.h"
#include "zr/vi.h"
#include "zr/vi_search_path.h"
#include "zr/window_ops.h"

// Opens and closes panel windows along two paths that mirror each other. OpenFrontPanel obtains
// the heap, has CreatePanelWindow make the window and records it in the heap's root, the VI, the
// heap flags and the data space; ClosePanelWindow clears those records. ComputePanelWindowRect
// supplies the placement, preferring the rectangle kept at an earlier close. A window must be
// closed before its heap is offered for disposal, because an open window holds the heap in memory.
#define OH_SOURCE "fpwindows"

namespace {
constexpr MgErr kErrPanelInSubpanel = 1145;
constexpr int32 kAlertList = 15000;
constexpr int32 kPolyPanelItem = 13;
constexpr uInt32 kSuppressMenuRefresh = 0x4 | 0x8;
constexpr int32 kFlagReportSubpanel = 0x1;
// viFlags: the VI has range-checked controls, whose out-of-range states
// the panel shows.
constexpr uInt32 kVIRangeChecked = 0x40000;
// Flag of the panel's top object: its window is put in the special mode.
constexpr uInt32 kTopObjectSpecialWindow = 0x4000000;

void SetRootWord(ObjHeap heap, int32 offset, int32 v) { std::memcpy(objheap::RootBytes(heap) + offset, &v, 4); }

// The order of the tests matters: the heap is dereferenced only once IsObjHeap has accepted it.
bool HasRoot(ObjHeap heap) { return heap && IsObjHeap(heap) && (*heap)->root != 0; }

// Execution states whose panel shows a run state.
bool ShowsRunState(int32 execState) {
  // Only the low four bits count: 0x16 gives 6, which shows a run state, while 0x17 gives 7, which
  // does not.
  switch (execState & 0xF) {
    case 4: case 5: case 6: case 8: case 12: case 13: case 14: return true;
    default: return false;
  }
}

bool IsPolymorphic(const VI *vi) { return vi->viFlags2 & kVI2Polymorphic; }

// Kinds whose panel window sends keys to the panel's keyboard hook first.
bool HasKeyboardHook(const VI *vi) {
  switch (vi->kind) {
    case kVIKindTopLevel: case kVIKindControl: case kVIKindOther: case kVIKindTopLevelAlt: return true;
    default: return false;
  }
}

// No VI but the clipboard VI has a panel window open: the stagger starts
// again.
void ResetStaggerWhenNoPanelIsOpen(const VI *opening) {
  for (VI *v = TestSetHead(); v; v = v->next)
    if (v != gClipVI && v != opening && v->panelWindow) return;
  ResetPanelStagger();
}

WindHandle CreatePanelWindow(VI *vi, ObjHeap heap, bool show) {
  if (IsPolymorphic(vi) && (vi->kind == kVIKindTopLevel || vi->kind == kVIKindTopLevelAlt)) {
    uInt8 text[256];
    // If the string cannot be read, the alert still appears, with an empty text.
    if (RGetIndString(EngineResChain(), text, kAlertList, kPolyPanelItem) != kErrNone) text[0] = 0;
    char message[256];
    PToCStr(text, message);
    OneButtonAlert(message, nullptr);
    return 0;
  }
  // Must come before the rectangle is computed: after a reset, a window without a saved rectangle
  // takes stagger position 0.
  ResetStaggerWhenNoPanelIsOpen(vi);
  Rect rect;
  ComputePanelWindowRect(heap, 0, &rect);
  PinWindowRectToScreen(&rect);
  const WindHandle window =
      WCreate(kWStyleDocument, nullptr, PanelWindowProc, &rect, 0, 0, reinterpret_cast<intptr_t>(heap));
  if (!window) return 0;
  if (HasKeyboardHook(vi)) PanelWindowSetKeyboardHook(window, true);
  // Read after ComputePanelWindowRect, which stores a new origin in the root when there is no
  // saved rectangle; otherwise the origin already there applies.
  Point origin;
  std::memcpy(&origin, objheap::RootBytes(heap) + kHdrExtSavedOrigin, sizeof origin);
  WSetOrigin(window, origin);
  if (show) WShow(window);
  const int32 top = objheap::RootWord(heap, kHdrExtTopObject);
  if (top && (PanelPartOf(heap, top)->flags & kTopObjectSpecialWindow)) PanelWindowSetSpecialMode(window, true);
  return window;
}

}  // namespace

void ComputePanelWindowRect(ObjHeap heap, int32 options, Rect *window) {
  Rect saved;
  std::memcpy(&saved, objheap::RootBytes(heap) + kHdrExtSavedRect, sizeof saved);
  // An empty or inverted rectangle counts as none saved. A saved one returns early, so it uses up
  // no stagger position and leaves the stored origin alone.
  if (saved.right > saved.left && saved.bottom > saved.top) {
    *window = saved;
    PinWindowRectToScreen(window);
    return;
  }
  // Without a top object the bounds stay zero. With options 0 and a large enough stagger
  // rectangle, the margins then give 64 x 64, the width grows to ceil(1.618 * 64) = 104, and the
  // origin becomes h = -32 - 20 = -52, v = -32.
  Rect stagger, bounds = {0, 0, 0, 0};
  StaggerWindowRect(&stagger);
  if (const int32 top = objheap::RootWord(heap, kHdrExtTopObject)) (void)oGetBounds(heap, top, ObjArg(&bounds), 0);
  Point origin;
  PanelWindowRectFor(&bounds, &stagger, options, window, &origin);
  std::memcpy(objheap::RootBytes(heap) + kHdrExtSavedOrigin, &origin, sizeof origin);
}

// Returns 1 when the panel has a window at the end, 0 when it was refused or could not be made.
// Calling it for an open panel keeps the window and the window count, but attaches and refreshes
// the data again.
int32 OpenFrontPanel(VI *vi, int32, int32 flags, int32 show) {
  if (!vi || (vi->viFlags2 & kVI2RemoteCopy)) return 0;
  if (vi->kind == kVIKindProxyCaller || vi->kind == kVIKindProxy) {
    char text[300];
    SPrintf(text, "OpenFrontPanel on proxy \"%p\"; don't do that!", VIName(vi));
    // Passed through "%s" so that a percent sign in the VI's name is not taken as a format.
    OH_PRINTF("%s", text);
    return 0;
  }
  // A panel heap not in memory is read from the VI's file first.
  if (!vi->fpHeap && LoadFPHeapIfNeeded(vi) != kErrNone) return 0;
  ObjHeap heap = vi->fpHeap;
  if (!HasRoot(heap)) return 0;
  UHandle ds = GetFPHeapDataSpace(heap);
  if (ds && *ds && (vi->viFlags & kVIRangeChecked)) (void)CheckPanelRanges(heap, objheap::RootWord(heap, kHdrExtTopObject), 1);
  WindHandle window = objheap::RootWord(heap, kHdrExtWindow);
  if (window && WIsSubpanelWindow(window) && (flags & kFlagReportSubpanel)) ShowErrorAlert(kErrPanelInSubpanel, nullptr);
  // Any show value but 1 still creates and records a missing window, but leaves it hidden, and
  // does not raise an existing one.
  const bool showing = show == 1 && (vi->kind != kVIKindOther || AppShowsOtherKindPanels());
  if (!window) {
    window = CreatePanelWindow(vi, heap, showing);
    if (!window) {
      DSSetPanelOpen(heap, false);
      return 0;
    }
    SetRootWord(heap, kHdrExtWindow, window);
    vi->panelWindow = window;
    if (vi->kind != kVIKindControl) RetitleVIWindow(vi);
    ++vi->panelWindowCount;
    (*heap)->flags |= kPanelHeapWindowOpen;
    DSSetPanelOpen(heap, true);
  } else if (showing) {
    WBringToFront(window);
  }
  if (ds && *ds) {
    DSAttachPanel(*ds, heap, true, 0);
    FPRefreshAllFromDS(heap, *ds);
  }
  if (ShowsRunState(vi->execState)) PanelRunStateOnUI(vi);
  if (!(vi->viFlags2 & kSuppressMenuRefresh)) SetVIWindowMenuBar(vi);
  return 1;
}

int32 OpenVIFrontPanelChecked(VI *vi, int32 windowState) {
  // Flags 2 leaves bit 0x1 clear, so a panel already open in a subpanel raises no alert.
  return IsValidVI(vi) ? OpenFrontPanel(vi, windowState, 2, 1) : 0;
}

void ClosePanelWindow(ObjHeap heap) {
  if (!HasRoot(heap)) return;
  const WindHandle window = objheap::RootWord(heap, kHdrExtWindow);
  if (!window) return;
  VI *vi = ObjHeapOwnerVI(heap);
  uInt8 &zoom = objheap::RootBytes(heap)[kHdrExtZoomed];
  const bool zoomed = WGetShowState(window) == 3;
  // Only bit 0 changes: a stored 6 becomes 7 when zoomed and stays 6 otherwise.
  zoom = uInt8((zoom & ~1) | (zoomed ? 1 : 0));
  if (vi && HasKeyboardHook(vi)) PanelWindowSetKeyboardHook(window, false);
  // Text being typed into a control goes into it before the window goes.
  FinishKeyFocusEdit(heap);
  // The count still includes this window, so a sum of 1 means it is the VI's last. With a diagram
  // window also open the sum is 2 and the saved rectangle is not updated.
  if (vi && vi->panelWindowCount + vi->diagramWindowCount == 1) {
    // The placement kept is the one the window returns to from the zoom.
    if (zoomed) WSetMaximized(window, 0, 0);
    Rect placement;
    WGetGlobalRect(window, &placement);
    std::memcpy(objheap::RootBytes(heap) + kHdrExtSavedRect, &placement, sizeof placement);
  }
  if (vi && IsPolymorphic(vi)) {
    WHide(window);
  } else {
    PanelWindowForget(window);
    WDestroy(window);
  }
  SetRootWord(heap, kHdrExtWindow, 0);
  (*heap)->flags &= ~kPanelHeapWindowOpen;
  DSSetPanelOpen(heap, false);
  // The word is zeroed after the handle is freed, because DisposePanelHeap frees whatever handle
  // it finds there.
  if (const int32 region = objheap::RootWord(heap, kHdrExtRegion)) {
    AZDisposeHandle(reinterpret_cast<UHandle>(uintptr_t(uInt32(region))));
    SetRootWord(heap, kHdrExtRegion, 0);
  }
  // A heap without an owner VI still loses its window; only the VI's own records are skipped.
  if (!vi) return;
  vi->panelWindow = 0;
  if (vi->panelWindowCount > 0) --vi->panelWindowCount;
  ClearPanelLocks(vi);
  if (!(vi->viFlags2 & kSuppressMenuRefresh)) SetVIWindowMenuBar(vi);
}

void CloseVIFrontPanel(VI *vi) {
  if (!vi || !HasRoot(vi->fpHeap) || !objheap::RootWord(vi->fpHeap, kHdrExtWindow)) return;
  // This clears vi->panelWindow and lowers the window count, both of which DisposableHeap requires
  // to be zero.
  ClosePanelWindow(vi->fpHeap);
  (void)DisposePanelHeapIfPossible(vi->fpHeap);
  if (PostPurgeClosedVIs() != kErrNone) OH_INTERNAL("purge of closed VIs not posted");
}

void PurgeClosedPanel(VI *vi) {
  if (vi && HasRoot(vi->fpHeap) && !objheap::RootWord(vi->fpHeap, kHdrExtWindow)) (void)DisposePanelHeapIfPossible(vi->fpHeap);
}

MgErr SetVIWindowTitle(VI *vi, ConstPStr title, Bool32 retitle, Bool32 *changed) {
  if (changed) *changed = 0;
  if (!vi) return kErrArg;
  // A reference to the record's field, so each assignment below changes the VI itself.
  UHandle &kept = vi->customTitle;
  if (!title) {
    if (!kept) return kErrNone;
    AZDisposeHandle(kept);
    kept = nullptr;
  } else {
    // The length byte is stored too: a 4-character title takes 5 bytes. An identical title returns
    // early, with changed left 0 and no retitling.
    const int32 size = title[0] + 1;
    if (kept && AZGetHandleSize(kept) == size && std::memcmp(*kept, title, size_t(size)) == 0) return kErrNone;
    if (!kept) {
      if (!(kept = AZNewHandle(size_t(size)))) return kErrMemFull;
    } else if (AZSetHandleSize(kept, size) != kErrNone) {
      return kErrMemFull;
    }
    std::memcpy(*kept, title, size_t(size));
  }
  if (changed) *changed = 1;
  if (retitle) RetitleVIWindow(vi);
  return kErrNone;
}

#undef OH_SOURCE
