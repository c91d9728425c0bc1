// Remote copies of panels served by another engine: the VI record's flag
// says so. This engine makes no remote copies yet; a local VI's remote
// observers are the active ones of its list.
#include "zr/panel_observers.h"
#include "zr/server.h"
#include "zr/vi.h"

Bool32 VIIsRemoteCopy(const VI *vi) { return vi && (vi->viFlags2 & kVI2RemoteCopy) != 0; }

Bool32 VIIsRemoteCopyRemoteCtl(const VI *) { return 0; }

void *VIFindRemoteObserver(const VI *vi, void **connection) {
  if (connection) *connection = nullptr;
  for (int32 i = 0; vi && i < vi->panelObservers.Count(); ++i) {
    PanelObserver *observer = vi->panelObservers.At(i);
    if (observer->active && observer->kind >= 2 && observer->kind <= 4) {
      if (connection) *connection = observer->connection;
      return observer;
    }
  }
  return nullptr;
}
