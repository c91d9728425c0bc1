// The event ops a remote-panel connection receives, handed to the event
// oracle: registrations mirrored from the server (51, 52), the outcome of
// a filter event (53) and the end of a panel's event lock (54) on the
// client side; events of the client's remote copy (55) on the server side.
//
// Everything in the record and its data block comes from the peer. The
// control word must name an object of the panel heap, the data block's
// size word must be the number of bytes that arrived with the record, and
// the flat event is read by EventFromRemote, which checks every length
// inside it; a malformed message is refused whole with 74.
#include "zr/debug.h"
#include "zr/event_filter.h"
#include "zr/event_oracle.h"
#include "zr/event_remote.h"
#include "zr/objheap.h"
#include "zr/remote_conn.h"

namespace {

bool KnownControl(ObjHeap heap, int32 control) { return control == 0 || ObjHeapIsObject(heap, control); }

// The event an op 53 or op 55 carries, null when the message is malformed.
EventRef CarriedEvent(ObjHeap heap, const ConnMessage &msg, const uInt8 *data, int32 dataSize) {
  const int32 control = msg.Get<int32>(kBodyControl);
  const int32 size = msg.Get<int32>(kBodyFlatSize);
  if (!KnownControl(heap, control) || size <= 0 || size != dataSize || !data) return EventRef();
  if (msg.Get<int32>(kBodySource) != kEvSrcUI) return EventRef();
  return EventRef::Adopt(EventFromRemote(heap, control, 0, msg.Get<uInt32>(kBodyType), data, size));
}

MgErr ReceiveEvent(ObjHeap heap, const ConnMessage &msg, const uInt8 *data, int32 dataSize) {
  EventRef event = CarriedEvent(heap, msg, data, dataSize);
  if (!event) return kErrBadData;
  (void)EventOracle::DispatchEvent(event, msg.Get<int16>(kBodySlot) & 0xFFFF, -1);
  return kErrNone;
}

// The server's handlers are done with a filter event of this panel: its
// action runs here with the values they left, or is dropped. Only filter
// events complete this way; the event's number finds the data its
// producer pushed here. No local queue holds the event.
MgErr ReceiveFilterOutcome(ObjHeap heap, const ConnMessage &msg, const uInt8 *data, int32 dataSize) {
  if (!EvIsUIFilter(msg.Get<int32>(kBodySource), msg.Get<uInt32>(kBodyType))) return kErrBadData;
  EventRef event = CarriedEvent(heap, msg, data, dataSize);
  if (!event) return kErrBadData;
  ProcessFilterEvent(msg.Get<int32>(kBodyDiscard) != 0, event, -1, nullptr, 0);
  return kErrNone;
}

}  // namespace

MgErr ConnReceiveEventOp(RemoteConnection *conn, ObjHeap heap, const ConnMessage &msg, const uInt8 *data,
                         int32 dataSize) {
  if (!conn || !heap) return kErrArg;
  switch (msg.Op()) {
    case kOpRemoteRegister: {
      const RemoteRegistration words = ReadRemoteRegistration(msg);
      if (!KnownControl(heap, words.control)) return kErrBadData;
      return EventOracle::RegisterRemote(conn, words, heap, words.control) ? kErrBadData : kErrNone;
    }
    case kOpRemoteUnregister: {
      const RemoteRegistration words = ReadRemoteRegistration(msg);
      if (!KnownControl(heap, words.control)) return kErrBadData;
      (void)EventOracle::UnregisterRemote(conn->EventQueue(), words.source, words.type, heap, words.control, words.level);
      return kErrNone;
    }
    case kOpRemotePanelUnlocked:
      EventOracle::UnlockPanelForEvent(heap, 0);
      (void)EventOracle::SendQueuedMsg(heap);
      return kErrNone;
    case kOpRemoteFilterOutcome: return ReceiveFilterOutcome(heap, msg, data, dataSize);
    case kOpRemoteEvent: return ReceiveEvent(heap, msg, data, dataSize);
    default: return kErrArg;
  }
}
