// The event oracle's consumers: the first event of a queue, its handlers
// and its completion.
#include "exec/events/event_oracle_internal.h"
#include "zr/debug.h"
#include "zr/event_filter.h"
#include "zr/events.h"

using namespace evo;

namespace {

// The end of one queue's part in an event: a filter event that no
// further queue took, and the last Application Exit, are completed on the
// user-interface thread; any other event leaves the queue now.
void Finish(EventQueueObject *q, int32 queueId, int32 discard, AbstractEvent *e, bool tookNext, QE **cell) {
  bool complete = false;
  if (e->ESource() == kEvSrcUI) {
    if (e->EType() & kEvFilterBit) {
      complete = !tookNext;
    } else if (e->EType() == kEvTypeAppExit) {
      complete = gOracle.pendingAppExit.fetch_sub(1) == 1;
    }
  }
  if (complete) {
    const int32 level = TrackingFilterPending() || e->EType() == kEvTypeTreeDrag_ ? kLevelAnyDepth : kLevelNotModal;
    if (WPostCallEvent(ProcessFilterReply, 0, level, 0, discard, reinterpret_cast<intptr_t>(e->Heap()), queueId,
                       reinterpret_cast<intptr_t>(cell), nullptr) == kErrNone) {
      return;
    }
    DWarn("the completion of a filter event could not be posted; its action is dropped");
  }
  (void)DecrementHandlers(q, 0, 0);
  ResumeWaitingElement(cell);
}

}  // namespace

// ---------------------------------------------------------------------
// Consumers

void EventOracle::PeekQueue(int32 queueId, uInt32 *type, int32 *source, int32 *level, uInt32 *time, int32 *ref) {
  uInt32 t = 0, tm = 0;
  int32 s = 0, l = 1, rf = -1;
  if (EventQueueObject *q = LookUpQueue(queueId)) {
    QueueLock lk(q->lock);
    if (!q->events.empty() && q->events.front().event) {
      AbstractEvent *e = q->events.front().event.get();
      t = e->EType();
      s = e->ESource();
      l = e->Flags();
      tm = e->Record()->m_time;
      rf = q->events.front().ref;
    }
  }
  if (type) *type = t;
  if (source) *source = s;
  if (level) *level = l;
  if (time) *time = tm;
  if (ref) *ref = rf;
}

EventRec *EventOracle::GetFrontEvent(int32 queueId) {
  EventQueueObject *q = LookUpQueue(queueId);
  if (!q) return nullptr;
  QueueLock l(q->lock);
  if (q->events.empty() || !q->events.front().event) {
    DWarn("No Event Data To Return");
    return nullptr;
  }
  ++q->handlers;
  return q->events.front().event->Record();
}

int32 EventOracle::FrontEventRef(int32 queueId) {
  EventQueueObject *q = LookUpQueue(queueId);
  if (!q) return 0;
  QueueLock l(q->lock);
  return q->events.empty() ? 0 : q->events.front().ref;
}

void EventOracle::DoneProcessingEvent(int32 queueId, int32 discard, QE **waitingCell) {
  EventQueueObject *q = LookUpQueue(queueId);
  if (!q) {
    DWarn("DoneProcessingEvent on an invalid queue %ld", long(queueId));
    ResumeWaitingElement(waitingCell);  // nothing to wait for
    return;
  }
  bool finishOnly = discard != 0;
  EventRef front;  // never empty: only events are queued
  bool empty = false;
  {
    QueueLock l(q->lock);
    if (q->events.empty()) {
      DWarn("Wow, this is bad");
      empty = true;
    } else {
      if (q->events.front().releaseAfterDone) finishOnly = true;
      front = q->events.front().event;
    }
  }
  if (empty) {
    ResumeWaitingElement(waitingCell);  // nothing to wait for
    return;
  }
  // A filter event goes on to the next registered queue.
  bool tookNext = false;
  if (!finishOnly && EvIsUIFilter(front->ESource(), front->EType())) {
    tookNext = DispatchEvent(front, SlotOfEvent(front.get()), queueId) != 0;
  }
  Finish(q, queueId, discard, front.get(), tookNext, waitingCell);
}


EventRef evo::FrontEventOf(int32 queueId) {
  EventQueueObject *q = LookUpQueue(queueId);
  if (!q) return EventRef();
  QueueLock l(q->lock);
  return q->events.empty() ? EventRef() : q->events.front().event;
}
