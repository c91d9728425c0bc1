// Events of remote panels: the server engine runs the VI and its event
// structures, the client engine shows a remote copy of the panel where
// the user acts. Registrations are mirrored from server to client (op 51,
// op 52), events of the remote copy travel to the server (op 55), the
// outcome of a filter event comes back (op 53), and the end of a panel's
// event lock too (op 54).
//
// The body of these ops, after the 32-byte header, is one sequence of
// fields at fixed places; each op fills the ones it uses and leaves the
// others cleared:
//   slot index i16 (51, 52, 55), control i32, source i32, type i32,
//   object level i32 (51, 52, 55), reference i32 (51, 52),
//   flat event: a data block the record owns (53, 55), its size i32,
//   discard flag i32 (53), panel-lock flag i32 (51).
//
// The flat event is the record flattened big-endian by the cluster type of
// its kind (EventRecordTD); a Value Change adds the old value flattened by
// the control's type. Only source-0 events of the flat kinds 0 to 15 have
// one; other events are not forwarded.
#pragma once

#include "zr/event_records.h"
#include "zr/objheap.h"
#include "zr/remote_conn.h"
#include "zr/types.h"

enum : int32 {
  kOpRemoteRegister = 51,
  kOpRemoteUnregister = 52,
  kOpRemoteFilterOutcome = 53,
  kOpRemotePanelUnlocked = 54,
  kOpRemoteEvent = 55,
};

// Byte offsets of the body fields in the message record.
enum : int32 {
  kBodySlot = 32,
  kBodyControl = 34,
  kBodySource = 38,
  kBodyType = 42,
  kBodyLevel = 46,
  kBodyRef = 50,
  kBodyFlatEvent = kMsgEventData,
  kBodyFlatSize = kMsgEventDataSize,
  kBodyDiscard = 62,
  kBodyPanelLock = 66,
};

// What op 51 and op 52 carry.
struct RemoteRegistration {
  int32 slot;  // the server's slot index
  int32 control;
  int32 source;
  uInt32 type;
  int32 level;
  int32 ref;
  int32 panelLock;
};

// The flat kind of an event type (0 to 15), -1 for events without one.
int32 RemoteFlatKind(int32 source, uInt32 type);

// A new DS pointer block with the flat event and its size, or null (and
// size 0) for an event without flat form or without memory.
UPtr FlattenEventForRemote(AbstractEvent *event, int32 *size);

// A new holder of the type's kind rebuilt from a peer's flat event for
// the panel heap and control; null when skip is set, the type has no flat
// form, or the bytes are not exactly one flat event of that type (every
// length is checked against size). The header's procedure and argument
// are cleared and its heap and control are this engine's; a Value Change
// takes its new value from the control's current value.
AbstractEvent *EventFromRemote(ObjHeap heap, int32 control, int32 skip, uInt32 type, const uInt8 *flat,
                               int32 size);

// Client side, when the connection closes: the event queue under which
// the server's registrations were mirrored is destroyed with them, and the
// server's slots recorded with the connection are forgotten.
void DisposeRemoteRegistrations(RemoteConnection *conn);

// The registration words of an op 51 or op 52 record.
RemoteRegistration ReadRemoteRegistration(const ConnMessage &msg);

// Messages of a client panel held while its VI's event lock is up, one
// sent per unlock (EventOracle::SendQueuedMsg). QueueRemoteMsg takes over
// the record and what it owns; DropRemoteMsgs removes every message of a
// heap (when it is disposed); the count is for diagnostics and tests.
void QueueRemoteMsg(ObjHeap heap, ConnMessage &msg);
void DropRemoteMsgs(ObjHeap heap);
int32 QueuedRemoteMsgCount(ObjHeap heap);
// Frees every queued message (at shutdown of the oracle).
void DropAllRemoteMsgs(void);

// The messages the oracle sends. SendRemoteRegistration: op 51 or 52 of a
// served panel's registration. ForwardEventToServer: op 55 of an event of
// a remote copy, queued while the copy's VI holds an event lock: 1 when
// the event has a flat form and was sent or queued, else 0.
// SendFilterOutcome: op 53 with the event as its handlers left it and the
// discard flag. SendPanelUnlocked: op 54 for the served VI.
void SendRemoteRegistration(RemoteConnection *conn, const VI *vi, int32 op, const RemoteRegistration &words);
int32 ForwardEventToServer(RemoteConnection *conn, const VI *vi, AbstractEvent *event, int32 serverSlot);
void SendFilterOutcome(RemoteConnection *conn, const VI *vi, AbstractEvent *event, int32 discard);
void SendPanelUnlocked(RemoteConnection *conn, const VI *vi);
