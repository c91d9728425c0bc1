// The least form of a remote-panel connection, as the event oracle sees
// it: its state, the reference of its client, the identifiers of the VIs
// it serves, the server's slots of the registrations mirrored here, and a
// write queue that keeps what is sent until a transport takes it. Closing
// it takes the mirrored registrations with it.
#include <new>

#include "zr/event_remote.h"
#include "zr/panel_observers.h"
#include "zr/remote_conn.h"
#include "zr/server.h"
#include "zr/vi.h"

RemoteConnection::~RemoteConnection() {
  Close();
  for (ConnMessage &msg : written_) ConnReleaseMessageData(&msg);
}

void RemoteConnection::Close() {
  state_ = 0;
  DisposeRemoteRegistrations(this);
}

MgErr RemoteConnection::Send(ConnMessage &msg, int32) {
  try {
    written_.push_back(msg);
  } catch (const std::bad_alloc &) {
    ConnReleaseMessageData(&msg);
    return kErrMemFull;
  }
  return kErrNone;
}

RemoteVIIds RemoteConnection::VIIds(const VI *vi) const {
  auto it = ids_.find(vi);
  return it == ids_.end() ? RemoteVIIds{0, 0} : it->second;
}

int32 RemoteConnection::ServerSlot(int32 localSlot) const {
  auto it = serverSlots_.find(localSlot);
  return it == serverSlots_.end() ? 0 : it->second;
}

RemoteConnection *VIRemoteClientConnection(const VI *vi) {
  void *conn = nullptr;
  if (!VIFindRemoteObserver(vi, &conn)) return nullptr;
  return static_cast<RemoteConnection *>(conn);
}

RemoteConnection *VIRemoteCopyConnection(const VI *vi) {
  if (!VIIsRemoteCopyRemoteCtl(vi)) return nullptr;
  return static_cast<RemoteConnection *>(vi->panelObservers.At(0)->connection);
}
