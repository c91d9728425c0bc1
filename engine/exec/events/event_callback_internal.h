// Event callback VIs: a registration that names a VI instead of an event
// structure. The oracle appends the event to the registration's queue as
// usual and then runs the VI at once, in the dispatching thread, with the
// event's data as its parameters; the queue is only a transit buffer.
#pragma once

#include <vector>

#include "exec/events/event_oracle_internal.h"
#include "zr/vi_entry_points.h"

namespace evo {

// Callbacks of one queue running nested at once; one more is refused.
constexpr int32 kCallbackMaxDepth = 20;
constexpr MgErr kErrCallbackTooDeep = 2;

// Connector positions of a callback VI. Positions 0 to 3 are outputs only
// (the event data out is position 1, its first byte the discard flag),
// positions 4 and up inputs only.
enum : int32 {
  kCallbackLastOutput = 3,
  kCallbackEventDataOut = 1,
  kCallbackUserParam = 4,
  kCallbackEventData = 5,
  kCallbackReference = 6,
  kCallbackCommonData = 7,
};

// Prepared callback VIs: one entry-point pool per VI reference, made on
// the first registration that names the VI and kept until the oracle
// shuts down. The pool is made on the main thread (posted there from any
// other, the registration waiting for it). 0, or the pool's creation
// error (the VI cannot be called), or 1026 when the engine quits while
// the registration waits.
MgErr PrepareCallbackVI(uInt32 viRef);
// Takes over a pool made by the caller as the prepared form of viRef
// (a VI already prepared keeps its pool and the given one is closed).
void AdoptCallbackPool(uInt32 viRef, EPPool *pool);
// The prepared pool of viRef, null when none.
EPPool *CallbackPool(uInt32 viRef);
// Closes every prepared pool (the oracle's shutdown).
void ClosePreparedCallbackVIs(void);

// A callback owed by a dispatch: run once the oracle's locks are released,
// so that a callback that raises events of its own can dispatch them.
struct PendingCallback {
  int32 queueId;
  uInt32 viRef;
  int32 userParam;
};
// Runs them in order on the calling thread.
void RunPendingCallbacks(const std::vector<PendingCallback> &pending);

// Runs the callback VI of the pool for the queue's first event, which it
// takes out of the queue: 0; 1 when the VI's event-data parameter does not
// match the event (the VI does not run, the event is completed as after a
// failed run); 2 when 20 callbacks of the queue are already running; the
// reservation's error. A refused event leaves the queue, completed as
// discarded.
MgErr CallEventCallbackVI(EventQueueObject *q, EPPool *pool, int32 userParam);

}  // namespace evo

namespace evo {

// The connectors of a reserved callback instance: the function type of
// its proxy data space and the parameter table whose entries point at the
// proxy's own values.
struct CallbackParams {
  const TypeDesc *connectors = nullptr;
  int32 count = 0;
  uInt32 *entries = nullptr;  // {data pointer, control word} per connector

  const TypeDesc *Type(int32 i) const;
  void *Data(int32 i) const;
  // A connector that exists, has a data pointer and is not void.
  bool Usable(int32 i) const;
};
// The parameters of the proxy-caller record (its first word the handle of
// the data space to run); empty when the data space has no function type
// of connectors or no table.
CallbackParams CallbackParamsOf(void *proxyCaller);

// Marks every parameter not wired, checks the direction of each, then
// fills the user parameter, the event data, the reference and the common
// data (an empty event fills only the user parameter). 0; 1 when the
// event-data parameter does not match the event's record (the VI must
// not run).
MgErr FillCallbackParams(const CallbackParams &p, const QueuedEvent &element, int32 userParam);
// After the run: copies the event-data output back into the event by
// element name and answers the discard flag, its first byte.
int32 CopyBackCallbackOutput(const CallbackParams &p, const QueuedEvent &element);

// Whether a parameter of type param can be laid over the fields after the
// header of a built-in record of descriptor record: a handle of either
// lies at the same offset as a handle of the same shape in the other.
bool EventDataFitsRecord(const TypeDesc *param, const TypeDesc *record);

}  // namespace evo
