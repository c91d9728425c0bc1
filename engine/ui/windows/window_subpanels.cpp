// Subpanel child windows: engine windows without an OS window of their
// own that lie inside a host window, at their bounds in the host's local
// coordinates, scrolled by their offset and shown through their origin.
// Children nest; whatever needs an OS window goes to the top-level host.
#include <algorithm>

#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "ui/windows/window_record.h"
#include "zr/automation.h"
#include "zr/debug.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
// The record of a subpanel child, else null after the report.
WindowRecord *ChildRecord(WindHandle window) {
  WindowRecord *r = WResolvedRecord(window);
  if (!r || !IsSubpanelChild(r)) {
    DWarn("Not a child window");
    return nullptr;
  }
  return r;
}

// One level down: a point of the host's local coordinates in the child's.
Point Down(const WindowRecord *child, Point p) {
  return Point{int16(p.v - child->hostBounds.top + child->scrollV + child->content.top),
               int16(p.h - child->hostBounds.left + child->scrollH + child->content.left)};
}

// One level up: a point of the child's local coordinates in the host's.
Point Up(const WindowRecord *child, Point p) {
  return Point{int16(p.v + child->hostBounds.top - child->scrollV - child->content.top),
               int16(p.h + child->hostBounds.left - child->scrollH - child->content.left)};
}

Rect UpRect(const WindowRecord *child, const Rect &r) {
  const Point a = Up(child, Point{r.top, r.left}), b = Up(child, Point{r.bottom, r.right});
  return Rect{a.v, a.h, b.v, b.h};
}

// The visible part of a child, in its own local coordinates: its bounds cut
// by every ancestor's bounds and by the top-level host's content.
Rect VisiblePart(WindHandle window) {
  const WindowRecord *child = WRecordOf(window);
  Rect part = child->hostBounds;  // in the host's coordinates
  WindHandle level = child->host;
  Point shift = Up(child, Point{0, 0});
  for (const WindowRecord *r = WRecordOf(level); r; r = WRecordOf(level)) {
    if (!IsSubpanelChild(r)) {
      (void)DSectRect(&part, &r->content, &part);
      break;
    }
    const Rect up = UpRect(r, part);
    (void)DSectRect(&up, &r->hostBounds, &part);
    shift = Up(r, shift);
    level = r->host;
  }
  // Back into the child's coordinates: the child's (0, 0) lies at shift.
  DOffsetRect(&part, int16(-shift.h), int16(-shift.v));
  return part;
}
}  // namespace

WindHandle WGetHostWindow(WindHandle window) {
  const WindowRecord *r = WResolvedRecord(window);
  return r ? r->host : 0;
}

WindHandle WGetTopLevelWindow(WindHandle window) {
  window = WResolveWindow(window);
  for (const WindowRecord *r = WRecordOf(window); r && IsSubpanelChild(r); r = WRecordOf(window)) window = r->host;
  return window;
}

Point WChildToAncestorPoint(WindHandle window, Point point, WindHandle ancestor) {
  if (!window) {
    DWarn("WChildToAncestorPoint: NULL window");
    return point;
  }
  window = WResolveWindow(window);
  for (const WindowRecord *r = WRecordOf(window); r && IsSubpanelChild(r); r = WRecordOf(window)) {
    point = Up(r, point);
    window = r->host;
    if (!ancestor || window == ancestor) break;
  }
  return point;
}

Point WAncestorToChildPoint(WindHandle window, Point point, WindHandle ancestor) {
  window = WResolveWindow(window);
  // The levels from the ancestor down to the window.
  WindHandle chain[64];
  int count = 0;
  for (WindHandle w = window; count < 64;) {
    const WindowRecord *r = WRecordOf(w);
    if (!r || !IsSubpanelChild(r)) break;
    chain[count++] = w;
    if (!ancestor || r->host == ancestor) break;
    w = r->host;
  }
  while (count > 0) point = Down(WRecordOf(chain[--count]), point);
  return point;
}

void WRepositionSubpanels(void) {
  for (WindHandle w = WFirstWindow(0); w; w = WNextWindow(w)) {
    WindowRecord *r = WRecordOf(w);
    if (!IsSubpanelChild(r)) continue;
    r->visiblePart = VisiblePart(w);
    // Where the child's (0, 0) lies in the top-level host's OS window.
    const WindHandle top = WGetTopLevelWindow(w);
    const Point at = WChildToAncestorPoint(w, Point{0, 0}, top);
    const WindowRecord *t = WRecordOf(top);
    EmbedMoveControls(w, at.h - t->content.left, at.v - t->content.top);
    EmbedClipControls(w);
  }
}

void WMakeSubpanel(WindHandle window, WindHandle host, const Rect *bounds, const Rect *content, int32 ownerObject,
                   int32 ownerValue) {
  window = WResolveWindow(window);
  WindowRecord *r = WRecordOf(window);
  if (!r) return;
  if (IsSubpanelChild(r)) {
    DWarn("Already a child window");
    return;
  }
  // Nothing is changed for a child that would hang in nothing.
  if (!host || !WRecordOf(WResolveWindow(host))) {
    DWarn("setupDepth= %ld, parent= 0x%lx", long(r->setupDepth), static_cast<unsigned long>(uInt32(host)));
    return;
  }
  if (r->setupDepth != 0)
    DWarn("setupDepth= %ld, parent= 0x%lx", long(r->setupDepth), static_cast<unsigned long>(uInt32(host)));
  int32 recreated = 0;
  if (r->style & kWStyleModal) (void)WChangeStyle(window, r->style & ~kWStyleModal, &recreated);
  r = WRecordOf(window);
  if (const uInt32 os = r->osWindow) {
    WRemoveRecordProperty(os);
    r->osWindow = 0;
    (void)platform::DestroyWindow(os);
    r = WRecordOf(window);
  }
  r->hostBounds = *bounds;
  r->content = *content;
  r->portRect = *content;
  r->ownerObject = ownerObject;
  r->ownerValue = ownerValue;
  r->host = WResolveWindow(host);
  r->visible = 1;
  WRecalcClipRegion(r);
  WSetSubpanelOffset(window, 0, 0);
}

void WSetHostWindow(WindHandle window, WindHandle host) {
  if (WindowRecord *r = ChildRecord(window)) {
    r->host = host ? WResolveWindow(host) : 0;
    WRepositionSubpanels();
  }
}

void WMoveSubpanel(WindHandle window, int16 h, int16 v) {
  WindowRecord *r = ChildRecord(window);
  if (!r) return;
  DOffsetRect(&r->hostBounds, int16(h - r->hostBounds.left), int16(v - r->hostBounds.top));
  WRepositionSubpanels();
}

void WSetSubpanelSize(WindHandle window, int16 width, int16 height) {
  WindowRecord *r = ChildRecord(window);
  if (!r) return;
  r->hostBounds.right = int16(r->hostBounds.left + width);
  r->hostBounds.bottom = int16(r->hostBounds.top + height);
  r->content.right = int16(r->content.left + width);
  r->content.bottom = int16(r->content.top + height);
  WRecalcClipRegion(r);
  WRepositionSubpanels();
}

void WSetSubpanelOffset(WindHandle window, int16 h, int16 v) {
  WindowRecord *r = ChildRecord(window);
  if (!r) return;
  r->scrollH = h;
  r->scrollV = v;
  WRepositionSubpanels();
}

void WGetSubpanelOffset(WindHandle window, int16 *h, int16 *v) {
  const WindowRecord *r = ChildRecord(window);
  if (h) *h = r ? r->scrollH : 0;
  if (v) *v = r ? r->scrollV : 0;
}

void WGetSubpanelRect(WindHandle window, Rect *rect, int32 limit) {
  const WindowRecord *r = WResolvedRecord(window);
  if (!r) return;
  Rect extent = r->hostBounds;
  if (limit) {
    extent.right = int16(std::min<int32>(extent.right, extent.left + r->content.right - r->content.left));
    extent.bottom = int16(std::min<int32>(extent.bottom, extent.top + r->content.bottom - r->content.top));
  }
  DOffsetRect(&extent, int16(-extent.left + r->content.left + r->scrollH),
              int16(-extent.top + r->content.top + r->scrollV));
  *rect = extent;
}

void WSetDeferredInval(WindHandle window, int32 on) {
  WindowRecord *r = WResolvedRecord(window);
  if (!r) return;
  if (on) {
    r->deferredInval = 1;
    r->pendingInval = Rect{0, 0, 0, 0};
    return;
  }
  r->deferredInval = 0;
  const Rect pending = r->pendingInval;
  if (!DEmptyRect(&pending)) WInvalRect(window, &pending);
}
