// The least form of the remote-panel server, which the remote panels replace.
// The remote panels this engine serves: a VI's panel is served while its
// observer list holds active observers, one per remote client. No
// remote-panel server exists yet, so such observers come only from a
// connection that serves a panel. Kept on the main thread.
#include "zr/panel_observers.h"
#include "zr/server.h"
#include "zr/vi.h"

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

void ReleaseRemoteState(VI *vi) {
  if (!vi) return;
  for (int32 i = vi->panelObservers.Count() - 1; i >= 0; --i)
    if (vi->panelObservers.At(i)->active) (void)vi->panelObservers.RemoveAt(i);
  vi->remotePanel = nullptr;
}

void CloseRemotePanels(void) {
  for (VI *vi = TestSetHead(); vi; vi = vi->next) ReleaseRemoteState(vi);
}

int32 RemotePanelCount(void) {
  int32 count = 0;
  for (const VI *vi = TestSetHead(); vi; vi = vi->next) count += VIActiveObserverCount(vi) > 0 ? 1 : 0;
  return count;
}
