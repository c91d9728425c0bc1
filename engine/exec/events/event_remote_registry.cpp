// Registrations of remote panels. The client mirrors each registration of
// the server under an event queue of the connection, so that its producers
// raise the events the server's event structures want; the registration's
// slot is recorded with the server's slot index, which the client's op 55
// messages carry back; when the connection closes, the queue and what is
// registered under it go. The server sends every registration of a panel,
// and of the panels shown in its subpanels, again when a client takes
// control of it.
#include <vector>

#include "exec/events/event_oracle_internal.h"
#include "zr/debug.h"
#include "zr/event_oracle.h"
#include "zr/event_remote.h"
#include "zr/panel_mouse_tracking.h"
#include "zr/panel_object.h"
#include "zr/subpanel_heaps.h"
#include "zr/vi.h"

using namespace evo;

namespace {

// The registrations of a remote copy live under one queue of the
// connection; it receives no event, since events of a remote copy go to
// the server.
int32 ConnectionQueue(RemoteConnection *conn) {
  if (conn->EventQueue() == 0) {
    int32 id = 0;
    if (EventOracle::CreateQueue(&id, 0, 0) != kErrNone) return 0;
    conn->SetEventQueue(id);
  }
  return conn->EventQueue();
}

bool HasAnnex(ObjHeap heap, int32 control) {
  return control == 0 || FindPart(heap, InnerControl(heap, control), kPartAnnex, 0) != 0;
}

int32 SlotOf(ObjHeap heap, int32 control) {
  return control ? EventOracle::ControlSlot(heap, control) : EventOracle::PanelSlot(heap);
}

}  // namespace

int32 EventOracle::RegisterRemote(RemoteConnection *conn, const RemoteRegistration &words, ObjHeap heap,
                                  int32 control) {
  if (!heap) {
    DWarn("Remotely Registering for App Event");
    return 1;
  }
  if (!HasAnnex(heap, control)) {
    DWarn("DDO does not have an annex for events");
    return 1;
  }
  const int32 queue = conn ? ConnectionQueue(conn) : 0;
  if (!queue) return 1;
  if (words.source == kEvSrcUI && (words.type == kEvTypeMouseEnter || words.type == kEvTypeMouseLeave) &&
      EnsureMouseTracking(heap) != kErrNone)
    return 1;
  if (RegisterEvent(queue, words.source, words.type, words.level, words.panelLock, heap, control, words.ref) != 0)
    return 1;
  const int32 slot = SlotOf(heap, control);
  if (!slot) return 1;
  ThMutexLock l(gOracle.remoteLock);
  conn->RecordServerSlot(slot, words.slot);
  return 0;
}

int32 EventOracle::UnregisterRemote(int32 queueId, int32 source, uInt32 type, ObjHeap heap, int32 control,
                                    int32 level) {
  if (!heap) {
    DWarn("Remotely Registering for App Event");
    return 1;
  }
  if (!HasAnnex(heap, control)) {
    DWarn("DDO does not have annex");
    return 1;
  }
  if (!SlotOf(heap, control)) {
    DWarn("Unregistering for event not registered for");
    return 1;
  }
  (void)UnregisterEvent(queueId, source, type, level, heap, control, 0);
  return 0;
}

void EventOracle::ResendRegistrations(RemoteConnection *conn, ObjHeap heap) {
  if (!conn || !heap) return;
  // The registrations of the panel and of the panels shown in its
  // subpanels; a subpanel's go out under the identifiers of its VI.
  struct Resent {
    const VI *vi;
    RemoteRegistration words;
  };
  std::vector<Resent> resent;
  {
    RegLock r;
    for (size_t i = 1; i < gOracle.slots.size(); ++i) {
      const EventSourceSlot &s = gOracle.slots[i];
      if (s.regs.empty() || !s.heap || (s.heap != heap && SubPanelTopHeap(s.heap) != heap)) continue;
      const VI *vi = ObjHeapOwnerVI(s.heap);
      for (const EventRegistration &reg : s.regs)
        for (const RegisteredHandler &h : reg.handlers)
          resent.push_back({vi, {int32(i), s.control, reg.source, reg.type, reg.level, h.ref, h.panelLock}});
    }
  }
  for (const Resent &m : resent) SendRemoteRegistration(conn, m.vi, kOpRemoteRegister, m.words);
}

void DisposeRemoteRegistrations(RemoteConnection *conn) {
  // Nothing was mirrored before the queue was made.
  if (!conn || !conn->EventQueue()) return;
  int32 queue = 0;
  {
    ThMutexLock l(gOracle.remoteLock);
    queue = conn->EventQueue();
    conn->SetEventQueue(0);
    conn->ForgetServerSlots();
  }
  if (queue) EventOracle::DestroyQueue(queue, 1);
}
