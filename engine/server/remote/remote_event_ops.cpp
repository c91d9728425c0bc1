// The event ops a remote-panel connection receives, handed to the event
// oracle: registrations mirrored from the server (51, 52) and the end of
// a panel's event lock (54) on the client side; events of the client's
// remote copy (55) on the server side.
//
// Everything in the record and its data block comes from the peer. The
// control word must name an object of the panel heap, the data block's
// size word must be the number of bytes that arrived with the record, and
// the flat event is read by EventFromRemote, which checks every length
// inside it; a malformed message is refused whole with 74.
#include "zr/debug.h"
#include "zr/event_oracle.h"
#include "zr/event_remote.h"
#include "zr/objheap.h"
#include "zr/remote_conn.h"

namespace {

bool KnownControl(ObjHeap heap, int32 control) { return control == 0 || ObjHeapIsObject(heap, control); }

MgErr ReceiveEvent(ObjHeap heap, const ConnMessage &msg, const uInt8 *data, int32 dataSize) {
  const int32 control = msg.Get<int32>(kBodyControl);
  const int32 size = msg.Get<int32>(kBodyFlatSize);
  if (!KnownControl(heap, control) || size <= 0 || size != dataSize || !data) return kErrBadData;
  if (msg.Get<int32>(kBodySource) != kEvSrcUI) return kErrBadData;
  EventRef event = EventRef::Adopt(EventFromRemote(heap, control, 0, msg.Get<uInt32>(kBodyType), data, size));
  if (!event) return kErrBadData;
  (void)EventOracle::DispatchEvent(event, msg.Get<int16>(kBodySlot) & 0xFFFF, -1);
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
    case kOpRemoteEvent: return ReceiveEvent(heap, msg, data, dataSize);
    default: return kErrArg;
  }
}
