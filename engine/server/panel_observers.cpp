// The observers of a VI's panel: the VI's list, the local controlling
// observer a loaded panel gets, and the queries over the list.
#include <new>

#include "zr/panel_observers.h"
#include "zr/server.h"

// Keeps a VI's observers in a pointer list that is made on the first insert, so a null list reads
// as empty. The controller is the first entry flagged controlling; a new one goes in at the front
// before the one it replaces is removed.
PanelObserverList::~PanelObserverList() { delete list_; }

int32 PanelObserverList::Count() const { return list_ ? list_->Count() : 0; }

PanelObserver *PanelObserverList::At(int32 index) const {
  // Count() is 0 for a null list, so the range test also keeps list_ from being dereferenced.
  return index >= 0 && index < Count() ? list_->At(index) : nullptr;
}

MgErr PanelObserverList::Insert(const PanelObserver &observer, int32 index) {
  if (!list_) {
    list_ = new (std::nothrow) PtrList<PanelObserver>;
    // A list that was allocated but is not valid is dropped, which leaves list_ null so that a
    // later insert tries again.
    if (list_ && !list_->Valid()) {
      delete list_;
      list_ = nullptr;
    }
    if (!list_) return kErrMemFull;
  }
  return list_->Insert(observer, index);
}

Bool32 PanelObserverList::RemoveAt(int32 index) { return list_ && list_->RemoveAt(index); }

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
  // The insert at 0 moved the old controller up by one: found at 2, it is now at 3. A failed
  // insert has already returned, with the old controller kept.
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

Bool32 VIHasActiveObserver(const VI *vi) { return vi && VIActiveObserverCount(vi) > 0 ? 1 : 0; }

MgErr VIGiveRemotePanelController(VI *vi) {
  if (!TakesController(vi->kind) || VIControllerObserver(vi)) return kErrNone;
  return VISetControllerObserver(vi, {kObserverUserHolds, 0, 1, nullptr});
}
