// The event oracle's dispatch: a new event goes into every registered
// queue, a filter event into one queue at a time.
#include <algorithm>

#include "exec/events/event_callback_internal.h"
#include "exec/events/event_oracle_internal.h"
#include "exec/events/event_remote_internal.h"
#include "zr/debug.h"
#include "zr/event_filter.h"
#include "zr/events.h"

using namespace evo;

namespace {

// Puts the event into the registered queues under the registration lock:
// 1 when a queue took it.
int32 DispatchLocked(const EventRef &event, int32 slot, int32 afterQueue, std::vector<Occurrence> *fire,
                     std::vector<PendingCallback> *callbacks) {
  AbstractEvent *e = event.get();
  const size_t index = size_t(slot & 0xFFFF);
  RegLock r;
  if (index >= gOracle.slots.size()) {
    DWarn("Sanity Failure: Incorrect event dispatching");
    return 0;
  }
  EventSourceSlot &s = gOracle.slots[index];
  if (e->DDO() != s.control || (e->ESource() == kEvSrcUI && e->Heap() != s.heap)) {
    DWarn("Sanity Failure: Incorrect event dispatching");
    return 0;
  }
  EventRegistration *reg = FindRegistration(s, e->ESource(), e->EType(), e->Flags());
  if (!reg) return 0;
  const bool filter = IsFilter(e);
  if (afterQueue == -1) {
    // Sequence numbers start at 1: data not yet stamped carries 0. A
    // remote client numbered its own event and keeps its data.
    if (EvIsUIFilter(e->ESource(), e->EType()) && !FilterDataOnRemoteClient(e)) {
      const int32 seq = gOracle.filterSequence.fetch_add(1) + 1;
      e->SetSequence(seq);
      SetFilterSequence(e->Heap(), seq);
    }
    if (filter && e->Heap()) NoteTrackingFilter(e->Heap());
    // No VI reference of a panel's VI exists yet: the field stays 0.
    e->SetVIRefC(0);
    // Events of a remote copy operated from here go to the server.
    const bool lock = std::any_of(reg->handlers.begin(), reg->handlers.end(),
                                  [](const RegisteredHandler &h) { return h.panelLock != 0; });
    if (ForwardRemoteCopyEvent(e, slot, lock)) return 0;
  }
  size_t start = 0;
  if (afterQueue != -1) {
    auto it = std::find_if(reg->handlers.begin(), reg->handlers.end(),
                           [&](const RegisteredHandler &h) { return h.queueId == afterQueue; });
    if (it == reg->handlers.end()) return 0;
    start = size_t(it - reg->handlers.begin()) + 1;
  }
  const bool fromPanel = e->Heap() != nullptr && e->ESource() != kEvSrcAutomation;
  int32 took = 0;
  for (size_t i = start; i < reg->handlers.size(); ++i) {
    const RegisteredHandler &h = reg->handlers[i];
    if (!fromPanel && e->Ref() != 0 && h.ref != e->Ref()) continue;
    EventQueueObject *q;
    {
      TableLock t(gOracle.tableLock);
      q = QueueAt(h.queueId);
      if (q) QueueRefEvent(q, event, h.ref, h.panelLock, fire);
    }
    if (!q) continue;
    if (h.callbackVI) callbacks->push_back(PendingCallback{h.queueId, h.callbackVI, h.userParam});
    took = 1;
    if (filter) break;
  }
  return took;
}

}  // namespace

bool evo::IsFilter(AbstractEvent *e) {
  return EvIsUIFilter(e->ESource(), e->EType()) ||
         (e->ESource() == kEvSrcAutomation && (uInt32(e->Flags()) & 0x80000000u));
}

int32 evo::SlotOfEvent(AbstractEvent *e) {
  RegLock r;
  if (!e->Heap()) return 0;
  return FindSlot(e->Heap(), e->DDO());
}

// ---------------------------------------------------------------------
// Dispatch

int32 EventOracle::DispatchEvent(const EventRef &event, int32 slot, int32 afterQueue, int32) {
  AbstractEvent *e = event.get();
  if (!e) return 0;
  std::vector<Occurrence> fire;
  std::vector<PendingCallback> callbacks;
  const int32 took = DispatchLocked(event, slot, afterQueue, &fire, &callbacks);
  FireAll(fire);
  RunPendingCallbacks(callbacks);
  return took;
}

