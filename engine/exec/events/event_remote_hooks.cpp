// Where the event oracle meets remote panels. On the server, a panel
// operated by a remote client mirrors its registrations to that client
// and tells it when an event lock ends. On the client, the events of a
// remote copy go to the server instead of to local queues.
#include "exec/events/event_remote_internal.h"
#include "zr/debug.h"
#include "zr/event_oracle.h"
#include "zr/event_remote.h"
#include "zr/server.h"
#include "zr/vi.h"

namespace {

// The client connection of a served panel; remote copies mirror nothing
// back.
RemoteConnection *ServedTo(ObjHeap heap, VI **vi) {
  *vi = heap ? ObjHeapOwnerVI(heap) : nullptr;
  if (!*vi || VIIsRemoteCopy(*vi)) return nullptr;
  return VIRemoteClientConnection(*vi);
}

bool Operating(const RemoteConnection *conn) { return conn && conn->State() >= 2 && conn->State() <= 4; }

}  // namespace

void evo::TellRemoteClient(int32 op, ObjHeap heap, int32 slot, int32 control, int32 source, uInt32 type, int32 level,
                           int32 ref, int32 panelLock) {
  VI *vi = nullptr;
  RemoteConnection *conn = ServedTo(heap, &vi);
  if (!conn) return;
  SendRemoteRegistration(conn, vi, op, RemoteRegistration{slot, control, source, type, level, ref, panelLock});
}

bool evo::ForwardRemoteCopyEvent(AbstractEvent *event, int32 slot, bool panelLock) {
  VI *vi = event->Heap() ? ObjHeapOwnerVI(event->Heap()) : nullptr;
  if (!vi || !VIIsRemoteCopyRemoteCtl(vi)) return false;
  RemoteConnection *conn = VIRemoteCopyConnection(vi);
  if (!Operating(conn)) {
    DWarn("Remote client incorrectly registered");
    return true;
  }
  event->SetVIRefC(conn->Reference());
  // An event without flat form does not reach the server, so no op 54
  // would ever end a lock taken for it.
  if (ForwardEventToServer(conn, vi, event, conn->ServerSlot(slot & 0xFFFF)) && panelLock)
    EventOracle::LockPanelForEvent(event->Heap());
  return true;
}

bool evo::TellRemoteClientFilterOutcome(AbstractEvent *event, int32 discard) {
  if (event->Flags() & kEvLevelApp) return false;
  VI *vi = nullptr;
  RemoteConnection *conn = ServedTo(event->Heap(), &vi);
  if (!conn) return false;
  event->SetVIRefC(conn->Reference());
  SendFilterOutcome(conn, vi, event, discard);
  return true;
}

bool evo::FilterDataOnRemoteClient(AbstractEvent *event) {
  VI *vi = nullptr;
  return ServedTo(event->Heap(), &vi) != nullptr;
}

bool evo::TellRemoteClientUnlocked(ObjHeap heap) {
  VI *vi = nullptr;
  RemoteConnection *conn = ServedTo(heap, &vi);
  if (!conn) return false;
  SendPanelUnlocked(conn, vi);
  return true;
}
