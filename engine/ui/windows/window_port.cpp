// The window that drawing goes to. WSetup and WRestore nest; a window
// stays the port after the outermost WRestore (the lazily kept port), so
// that drawing into the same window again switches nothing. A window port
// draws through the shared window image (or the window's own port image)
// with the window's origin, clipped to the window's clip region: its
// content, cut by its clip rect when one is set.
#include "zr/window_port.h"

#include "platform/gdi/gdi.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/window_ops.h"

namespace {
WindHandle gPortWindow;
WindHandle gSubpanel;
WindHandle gLazyPort;
int32 gLazySwitch = 1;
int32 gSetupDepth;
ImageID gWindowImage;

bool IsWindowPort() { return gPort.image && IGetType(gPort.image) == kWindowImage; }

// The window whose clip rect the clip calls set: the subpanel child being
// set up, else the port window.
WindHandle ClipWindow() { return gSubpanel ? gSubpanel : gPortWindow; }

// Selects the port window's clip region as the port's clip.
void SelectWindowClip(WindowRecord *r) {
  WRecalcClipRegion(r);
  WSetClipRgn(r->clipRegion);
}
}  // namespace

MgErr WReserveWindowImage(void) {
  if (gWindowImage) return kErrNone;
  return ICreateWindowImage(&gWindowImage, 0);
}

void WForgetWindowImage(void) {
  if (gWindowImage && gPort.image == gWindowImage) ISetGPort(0, 0);
  gWindowImage = 0;
}

void WForgetLazyPort(WindHandle window) {
  if (window && window == gLazyPort) WDropLazyPort();
}

void WRecalcClipRegion(WindowRecord *r) {
  Rect clip = r->content;
  if (r->clipSet && !DSectRect(&r->content, &r->clipRect, &clip)) clip = Rect{0, 0, 0, 0};
  if (!r->clipRegion)
    r->clipRegion = DRectRgn(&clip);
  else
    DSetRectRgn(r->clipRegion, &clip);
}

void WSetPort(WindHandle window) {
  if (window != gLazyPort) gLazyPort = 0;
  WindowRecord *r = WRecordOf(window);
  if (!r) {
    ISetGPort(0, 0);
    gPortWindow = 0;
    return;
  }
  const bool keepClip = window == gPortWindow && r->portImage;
  const Rect clip = gPort.clipRect;
  ImageID image = r->portImage;
  if (!image && gWindowImage) {
    image = gWindowImage;
    IPointWindowImage(image, window);
  }
  gPortWindow = window;
  // Before the image table is made, a window is the port without an image
  // and nothing can be drawn into it.
  if (!image) return;
  ISetGPort(image, window);
  if (!(r = WRecordOf(window))) return;
  if (keepClip)
    DSetClipRect(&clip);
  else
    SelectWindowClip(r);
}

namespace {
// Draws into a subpanel child through its top-level host's port: the
// origin puts the child's local coordinates where the child lies in the
// host's OS window, and the clip is the child's visible part.
void ApplySubpanelPort(WindHandle child) {
  const WindHandle top = WGetTopLevelWindow(child);
  if (gPortWindow != top) WSetPort(top);
  WindowRecord *r = WRecordOf(child);
  const WindowRecord *t = WRecordOf(top);
  if (!r || !t) return;
  const Point at = WChildToAncestorPoint(child, Point{0, 0}, top);
  DSetOrigin(PackedPoint(Point{int16(t->content.top - at.v), int16(t->content.left - at.h)}));
  Rect clip = r->visiblePart;
  if (r->clipSet && !DSectRect(&clip, &r->clipRect, &clip)) clip = Rect{0, 0, 0, 0};
  const Region region = DRectRgn(&clip);
  WSetClipRgn(region);
  DDestroyRgn(region);
}
}  // namespace

void WSetup(WindHandle window, WSetupRec *record) {
  if (window) window = WResolveWindow(window);
  record->originH = gPort.originH;
  record->originV = gPort.originV;
  record->portClip = gPort.clipRect;
  record->previous = gPortWindow;
  record->subpanel = gSubpanel;
  const WindowRecord *r = WRecordOf(window);
  if (r && IsSubpanelChild(r)) {
    record->restore = window;
    if (window != gSubpanel) {
      if (gLazyPort != WGetTopLevelWindow(window)) WDropLazyPort();
      gSubpanel = window;
      ApplySubpanelPort(window);
    }
    ++gSetupDepth;
    gLazyPort = 0;
    if (WChangeSetupDepth(window, 1) <= 0) DWarn("Bad setup depth");
    return;
  }
  gSubpanel = 0;
  if (gLazySwitch && window && window == gLazyPort) {
    if (window != gPortWindow) DInternalWarn("the lazily kept port is not the port");
    record->restore = 0;
  } else {
    WDropLazyPort();
    record->restore = gPortWindow;
    WSetPort(window);
  }
  ++gSetupDepth;
  gLazyPort = 0;
  if (window && WChangeSetupDepth(window, 1) <= 0) DWarn("Bad setup depth");
}

namespace {
// Back out of a subpanel child's setup: to the enclosing child, or to the
// port window, origin and clip from before.
void RestoreFromSubpanel(const WSetupRec *record) {
  if (WChangeSetupDepth(gSubpanel, -1) < 0) DWarn("setup depth below 0");
  const WindHandle leaving = gSubpanel;
  gSubpanel = record->subpanel;
  if (gSubpanel == leaving) return;
  if (gSubpanel) {
    ApplySubpanelPort(gSubpanel);
    return;
  }
  if (record->previous != gPortWindow) WSetPort(record->previous);
  if (!gPort.image) return;
  DSetOrigin(PackedPoint(Point{int16(record->originV), int16(record->originH)}));
  const Region region = DRectRgn(&record->portClip);
  WSetClipRgn(region);
  DDestroyRgn(region);
}
}  // namespace

void WRestore(WSetupRec *record) {
  if (gSubpanel) {
    if (--gSetupDepth < 0) gSetupDepth = 0;
    RestoreFromSubpanel(record);
    return;
  }
  if (gPortWindow && WChangeSetupDepth(gPortWindow, -1) < 0) DWarn("setup depth below 0");
  if (--gSetupDepth < 0) {
    DWarn("more restores than setups");
    gSetupDepth = 0;
  }
  const WindowRecord *current = WRecordOf(gPortWindow);
  if (gLazySwitch && gSetupDepth == 0 && current && !current->disposed) {
    gLazyPort = gPortWindow;
    return;
  }
  if (record->subpanel) {
    // The setup was made inside a subpanel child's: the child is the port again.
    gSubpanel = record->subpanel;
    ApplySubpanelPort(gSubpanel);
    return;
  }
  WSetPort(record->restore);
}

void WReapplyPort(WindHandle window) {
  if (!window) return;
  if (window == gSubpanel) {
    ApplySubpanelPort(window);
    return;
  }
  WindowRecord *r = WRecordOf(window);
  if (window != gPortWindow || !r || !gPort.image) return;
  DSetOrigin(PackedPoint(Point{r->content.top, r->content.left}));
  if (!gSubpanel) SelectWindowClip(r);
}

void WClipToWindow(WindHandle window) {
  if (WindowRecord *r = WRecordOf(window)) SelectWindowClip(r);
}

WindHandle WCurrentPortWindow(void) { return gPortWindow; }

WindHandle WCurrentSubpanelWindow(void) { return gSubpanel; }

void WDropLazyPort(void) {
  if (gLazyPort && gLazyPort == gPortWindow) WSetPort(0);
  gLazyPort = 0;
}

int32 WSetLazyPort(int32 on) {
  const int32 before = gLazySwitch;
  gLazySwitch = on ? 1 : 0;
  if (!on) WDropLazyPort();
  return before;
}

void WSetClipRect(const Rect *rect, WClipState *state) {
  if (gPort.image && !IsWindowPort()) {
    if (state) *state = WClipState{gPort.clipRect, 1};
    DSetClipRect(rect);
    return;
  }
  WindowRecord *r = WRecordOf(ClipWindow());
  if (!r) return;
  if (state) *state = WClipState{r->clipRect, r->clipSet};
  r->clipSet = rect ? 1 : 0;
  if (rect) r->clipRect = *rect;
  if (gSubpanel)
    ApplySubpanelPort(gSubpanel);
  else
    SelectWindowClip(r);
}

void WLimitClip(const Rect *rect, WClipState *state) {
  if (!rect || !gPortWindow) {
    DInternalWarn("Rect* = 0x%lx, gCurWind = 0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(rect)),
                  static_cast<unsigned long>(uInt32(gPortWindow)));
    return;
  }
  Rect limit = *rect;
  const WindowRecord *r = WRecordOf(ClipWindow());
  if (gPort.image && !IsWindowPort())
    (void)DSectRect(rect, &gPort.clipRect, &limit);
  else if (r && r->clipSet)
    (void)DSectRect(rect, &r->clipRect, &limit);
  WSetClipRect(&limit, state);
}

void WRestoreClip(const WClipState *state) { WSetClipRect(state->set ? &state->clip : nullptr, nullptr); }

void WGetClipState(WClipState *state) {
  const WindowRecord *r = WRecordOf(ClipWindow());
  if (r && !(gPort.image && !IsWindowPort()))
    *state = WClipState{r->clipRect, r->clipSet};
  else
    *state = WClipState{gPort.clipRect, 1};
}

void WGetClipRect(Rect *rect) { *rect = gPort.clipRect; }

void WSetClipRgn(Region region) {
  if (!region) {
    DInternalWarn("WSetClipRgn: no region");
    return;
  }
  if (gPort.image) {
    DSetClipRgn(region);
    return;
  }
  DGetRgnBox(region, &gPort.clipRect);
}

int32 WNeedsDraw(const Rect *rect) {
  if (!gPortWindow) {
    DWarn("WNeedsDraw without a port window");
    return 0;
  }
  if (!rect || !DSectRect(rect, &gPort.clipRect, nullptr)) return 0;
  if (!IsWindowPort() || !gPort.hdc) return 1;
  const Rect mapped = DMapRectToOS(rect);
  const platform::RECT r{mapped.left, mapped.top, mapped.right, mapped.bottom};
  return platform::RectVisible(platform::HDC(gPort.hdc), &r) ? 1 : 0;
}

void WSetupSubpanelPort(WindHandle window, WSetupRec *state) {
  const WindowRecord *r = WResolvedRecord(window);
  if (!gSetupDepth) DWarn("not setup");
  if (!r || !IsSubpanelChild(r)) {
    DWarn("invalid window");
    return;
  }
  state->originH = gPort.originH;
  state->originV = gPort.originV;
  state->portClip = gPort.clipRect;
  state->previous = gPortWindow;
  state->subpanel = gSubpanel;
  state->restore = WResolveWindow(window);
  gSubpanel = state->restore;
  ApplySubpanelPort(gSubpanel);
}
