// Idle regions: where the mouse may move over a window without a new
// event. The window's owner gives a region (local coordinates) and a
// sense: with sense 1 the moves inside the region are the ones worth an
// event, with sense 0 those outside it. A window that was never given one
// has an empty region and sense 0: every move counts.
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/debug.h"
#include "zr/regions.h"
#include "zr/window_ops.h"

void WSetIdleRgn(WindHandle window, Region region, int32 sense) {
  WindowRecord *r = window ? WRecordOf(WResolveWindow(window)) : nullptr;
  if (!r) {
    DInternalWarn("WSetIdleRgn: no such window");
    return;
  }
  if (!r->idleRegion) r->idleRegion = DRectRgn(nullptr);
  if (!r->idleRegion) {
    DInternalWarn("WSetIdleRgn: no region could be made");
    return;
  }
  if (region)
    DCombineRgn(r->idleRegion, region, 0, kRgnCopy);
  else
    DSetEmptyRgn(r->idleRegion);
  r->idleSense = sense ? 1 : 0;
}

bool WIdleRegionWantsMove(uInt32 osWindow, int32 clientH, int32 clientV) {
  const WindHandle window = WFindByHWND(osWindow);
  if (!window || !WIsActive(window)) return false;
  const WindowRecord *r = WRecordOf(window);
  const Point local{int16(clientV + r->content.top), int16(clientH + r->content.left)};
  const int32 inside = r->idleRegion ? DPtInRgn(local, r->idleRegion) : 0;
  return inside == r->idleSense;
}
