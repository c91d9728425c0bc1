// The messages the event oracle sends to a remote-panel peer: mirrored
// registrations (ops 51, 52), the outcome of a filter event (op 53), the
// end of a panel's event lock (op 54) and events of a remote copy (op 55).
// Each is a connection's record with the body fields at their fixed
// places; the flat event travels as a data block the record owns.
#include <cstdint>

#include "zr/debug.h"
#include "zr/event_remote.h"
#include "zr/memory.h"
#include "zr/vi.h"

namespace {

ConnMessage NewMessage(RemoteConnection *conn, const VI *vi, int32 op) {
  const RemoteVIIds ids = conn->VIIds(vi);
  ConnMessage msg;
  ConnNewMessage(conn, &msg, op, ids.owner, ids.viRefS);
  return msg;
}

void SetIdentity(ConnMessage *msg, int32 control, int32 source, uInt32 type) {
  msg->Set<int32>(kBodyControl, control);
  msg->Set<int32>(kBodySource, source);
  msg->Set<uInt32>(kBodyType, type);
}

// Gives the record the event's flat form (none for an event without one):
// true when it has it.
bool AttachFlatEvent(ConnMessage *msg, AbstractEvent *event) {
  int32 size = 0;
  UPtr flat = FlattenEventForRemote(event, &size);
  if (!flat) return false;
  msg->Set<uInt32>(kBodyFlatEvent, uInt32(uintptr_t(flat)));
  msg->Set<int32>(kBodyFlatSize, size);
  return true;
}

void Send(RemoteConnection *conn, ConnMessage &msg) {
  if (conn->Send(msg, 0) != kErrNone) DWarn("remote panel: op %ld could not be sent", long(msg.Op()));
}

}  // namespace

RemoteRegistration ReadRemoteRegistration(const ConnMessage &msg) {
  return RemoteRegistration{msg.Get<int16>(kBodySlot),    msg.Get<int32>(kBodyControl), msg.Get<int32>(kBodySource),
                            msg.Get<uInt32>(kBodyType),   msg.Get<int32>(kBodyLevel),   msg.Get<int32>(kBodyRef),
                            msg.Get<int32>(kBodyPanelLock)};
}

void SendRemoteRegistration(RemoteConnection *conn, const VI *vi, int32 op, const RemoteRegistration &words) {
  if (!conn) return;
  ConnMessage msg = NewMessage(conn, vi, op);
  msg.Set<int16>(kBodySlot, int16(words.slot));
  SetIdentity(&msg, words.control, words.source, words.type);
  msg.Set<int32>(kBodyLevel, words.level);
  msg.Set<int32>(kBodyRef, words.ref);
  if (op == kOpRemoteRegister) msg.Set<int32>(kBodyPanelLock, words.panelLock);
  Send(conn, msg);
}

int32 ForwardEventToServer(RemoteConnection *conn, const VI *vi, AbstractEvent *event, int32 serverSlot) {
  if (!conn || !event) return 0;
  ConnMessage msg = NewMessage(conn, vi, kOpRemoteEvent);
  if (!AttachFlatEvent(&msg, event)) return 0;
  msg.Set<int16>(kBodySlot, int16(serverSlot));
  SetIdentity(&msg, event->DDO(), event->ESource(), event->EType());
  msg.Set<int32>(kBodyLevel, event->Flags());
  // While an event of the panel is still being handled on the server, the
  // next one waits for its op 54.
  if (vi && vi->eventLocks.load() > 0)
    QueueRemoteMsg(event->Heap(), msg);
  else
    Send(conn, msg);
  return 1;
}

void SendFilterOutcome(RemoteConnection *conn, const VI *vi, AbstractEvent *event, int32 discard) {
  if (!conn || !event) return;
  ConnMessage msg = NewMessage(conn, vi, kOpRemoteFilterOutcome);
  SetIdentity(&msg, event->DDO(), event->ESource(), event->EType());
  (void)AttachFlatEvent(&msg, event);
  msg.Set<int32>(kBodyDiscard, discard);
  Send(conn, msg);
}

void SendPanelUnlocked(RemoteConnection *conn, const VI *vi) {
  if (!conn) return;
  ConnMessage msg = NewMessage(conn, vi, kOpRemotePanelUnlocked);
  Send(conn, msg);
}
