// What the remote-panel files of the event oracle share with the rest of
// it: the places where registration, dispatch and panel unlocking meet
// remote panels.
#pragma once

#include "zr/event_records.h"
#include "zr/objheap.h"
#include "zr/type_desc.h"
#include "zr/types.h"

namespace evo {

// The current value of a panel control (a cluster element's inside its
// cluster's) and its descriptor; null when the control has none.
UPtr ControlCurrentValue(ObjHeap heap, int32 control, const TypeDesc **td);

// Server side: after a handler was added to (op 51) or removed from (op
// 52) a slot of a panel served to a remote client, that client is told.
// Nothing for heapless registrations and remote copies.
void TellRemoteClient(int32 op, ObjHeap heap, int32 slot, int32 control, int32 source, uInt32 type, int32 level,
                      int32 ref, int32 panelLock);

// Client side, from dispatch under the registration lock: an event of a
// remote copy operated from here goes to the server (op 55) instead of a
// local queue, and locks the panel when a handler asks for it. True when
// the event was the remote copy's (forwarded or refused), false when it
// goes to the local queues.
bool ForwardRemoteCopyEvent(AbstractEvent *event, int32 slot, bool panelLock);

// Server side: true when the event belongs to a panel or control whose
// VI is operated by a remote client, which was sent the outcome of the
// filter event (op 53) with the event as its handlers left it; the client
// performs the action. The event takes the connection's reference.
bool TellRemoteClientFilterOutcome(AbstractEvent *event, int32 discard);

// Server side: true when the filter data of the event live with a remote
// client: the event came from the client panel operating this VI, which
// pushed its data and numbered it; its number travels back with op 53.
bool FilterDataOnRemoteClient(AbstractEvent *event);

// Server side: true when the last event lock of the heap's VI ended and
// the VI's panel is operated by a remote client, which was sent op 54.
bool TellRemoteClientUnlocked(ObjHeap heap);

}  // namespace evo
