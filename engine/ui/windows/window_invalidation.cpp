// Invalidation and update of engine windows over the OS windows' update
// regions. Rects are in the window's local coordinates; the window's
// origin is taken off before they reach its OS window. -3 stands for
// every listed window that is shown and is neither an event handler nor
// the root level.
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/debug.h"
#include "zr/window_ops.h"

namespace {

bool TakesPartInAll(const WindowRecord *r) {
  return r->visible && r->style != kWStyleEventHandler && r->style != kWStyleRoot;
}

template <typename Each>
void ForEveryShownWindow(Each each) {
  for (WindHandle w = WFirstWindow(0); w; w = WNextWindow(w))
    if (TakesPartInAll(WRecordOf(w))) each(w);
}
}  // namespace

void WInvalRect(WindHandle window, const Rect *rect) {
  if (!window) return;
  if (window == kEveryWindow) {
    ForEveryShownWindow([rect](WindHandle w) { WInvalRect(w, rect); });
    return;
  }
  window = WResolveWindow(window);
  WindowRecord *r = WRecordOf(window);
  if (r && IsSubpanelChild(r) && r->deferredInval) {
    const Rect area = rect ? *rect : r->content;
    if (DEmptyRect(&r->pendingInval))
      r->pendingInval = area;
    else
      DUnionRect(&area, &r->pendingInval);
    return;
  }
  const WindHandle top = WGetTopLevelWindow(window);
  WindowRecord *host = WRecordOf(top);
  if (!r || !host) {
    DWarn("Window's top level parent is NULL.  Is this possible?  NO!");
    return;
  }
  Rect area = rect ? *rect : host->content;
  if (DEmptyRect(&area)) return;
  if (rect && window != top) {
    const Point a = WChildToAncestorPoint(window, Point{area.top, area.left}, top);
    const Point b = WChildToAncestorPoint(window, Point{area.bottom, area.right}, top);
    area = Rect{a.v, a.h, b.v, b.h};
  }
  if (host->deferredInval) {
    if (DEmptyRect(&host->pendingInval))
      host->pendingInval = area;
    else
      DUnionRect(&area, &host->pendingInval);
    return;
  }
  if (!host->osWindow) return;
  DOffsetRect(&area, int16(-host->content.left), int16(-host->content.top));
  const platform::RECT os{area.left, area.top, area.right, area.bottom};
  (void)platform::InvalidateRect(host->osWindow, &os, false);
}

void WUpdate(WindHandle window) {
  if (!WNotPainting()) return;
  if (window == kEveryWindow) {
    ForEveryShownWindow([](WindHandle w) { WUpdate(w); });
    return;
  }
  const WindowRecord *r = window ? WResolvedRecord(window) : nullptr;
  if (!r || r->disposed) {
    DWarn("Called WUpdate on NULL or disposed pending window.");
    return;
  }
  if (r->osWindow) WUpdateOSWindow(r->osWindow);
}
