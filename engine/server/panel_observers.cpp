// The observers of a VI's panel: the local controlling observer a loaded
// panel gets, and the queries over the VI's list.
#include "zr/panel_observers.h"

namespace {
bool TakesController(int32 kind) {
  return kind == kVIKindTopLevel || kind == kVIKindClipboard || kind == kVIKindSubVI || kind == kVIKindControl ||
         kind == kVIKindOther;
}

int32 ControllerIndex(const VI *vi) {
  for (int32 i = 0; i < vi->panelObservers.Count(); ++i)
    if (vi->panelObservers.At(i)->controlling) return i;
  return -1;
}
}  // namespace

MgErr VISetControllerObserver(VI *vi, const PanelObserver &observer) {
  const int32 old = ControllerIndex(vi);
  if (const MgErr err = vi->panelObservers.Insert(observer, 0)) return err;
  if (old >= 0) (void)vi->panelObservers.RemoveAt(old + 1);
  return kErrNone;
}

const PanelObserver *VIControllerObserver(const VI *vi) {
  const int32 at = ControllerIndex(vi);
  return at >= 0 ? vi->panelObservers.At(at) : nullptr;
}

int32 VIActiveObserverCount(const VI *vi) {
  int32 count = 0;
  for (int32 i = 0; i < vi->panelObservers.Count(); ++i) count += vi->panelObservers.At(i)->active ? 1 : 0;
  return count;
}

MgErr VIGiveRemotePanelController(VI *vi) {
  if (!TakesController(vi->kind) || VIControllerObserver(vi)) return kErrNone;
  return VISetControllerObserver(vi, {kObserverUserHolds, 0, 1, nullptr});
}
