// The remote panels this engine serves: for each VI a client watches, its
// controlling observer and that observer's connection. No remote-panel
// server exists yet, so entries come only from VISetControllerObserver,
// which a connection calls once it serves a panel. A VI with an observer
// has its record's remote-panel field set, which keeps its panel heap and
// its controls' updates. Kept on the main thread.
#include <map>

#include "zr/server.h"
#include "zr/vi.h"

namespace {
struct Observed {
  void *observer;
  void *connection;
};

std::map<VI *, Observed> &Panels() {
  static std::map<VI *, Observed> panels;
  return panels;
}
}  // namespace

void VISetControllerObserver(VI *vi, void *observer, void *connection) {
  if (!vi) return;
  if (observer)
    Panels()[vi] = Observed{observer, connection};
  else
    Panels().erase(vi);
  vi->remotePanel = observer;
}

void *VIFindRemoteObserver(const VI *vi, void **connection) {
  const auto found = Panels().find(const_cast<VI *>(vi));
  if (connection) *connection = found == Panels().end() ? nullptr : found->second.connection;
  return found == Panels().end() ? nullptr : found->second.observer;
}

void ReleaseRemoteState(VI *vi) { VISetControllerObserver(vi, nullptr, nullptr); }

void CloseRemotePanels(void) {
  while (!Panels().empty()) ReleaseRemoteState(Panels().begin()->first);
}

int32 RemotePanelCount(void) { return int32(Panels().size()); }
