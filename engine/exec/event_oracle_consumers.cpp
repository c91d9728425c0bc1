// The event oracle's consumers: the first event of a queue, its handlers
// and its completion.
#include "exec/event_oracle_internal.h"
#include "zr/debug.h"
#include "zr/events.h"

using namespace evo;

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
  // A filter event goes on to the next registered queue. The default
  // action of a filter event that no queue takes any more is not performed
  // by this engine yet: the event is finished here like a notify event.
  if (!finishOnly && EvIsUIFilter(front->ESource(), front->EType())) {
    (void)DispatchEvent(front, SlotOfEvent(front.get()), queueId);
  }
  (void)DecrementHandlers(q, 0, 0);
  ResumeWaitingElement(waitingCell);
}

