// Filter events inside mouse-tracking loops: the slot where a completed
// filter event of the loop's panel waits for the loop, and the engine
// events withheld from other windows while the loop runs.
#include <mutex>
#include <vector>

#include "exec/events/event_filter_internal.h"
#include "exec/events/event_oracle_internal.h"
#include "zr/debug.h"

namespace {

// Lets a mouse-tracking loop complete the filter event of its own panel, and keeps engine events
// back until they are popped. TrackingLoopBegin records the panel, NoteTrackingFilter raises the
// flag at dispatch, ProcessFilterEvent fills the slot, and ProcessTrackingFilter performs the
// action and resumes the waiting element. An event still in the slot when the loop ends is handed
// to ProcessFilterReply through a posted call. The loop state and the withheld list have a mutex
// each; where both are needed, the loop state's is taken first.
struct TrackingState {
  std::mutex lock;
  int32 depth = 0;
  ObjHeap heap = nullptr;  // the panel of the running loop
  // Set from the dispatch of a filter event until its completion, so it can be true while the slot
  // is still empty.
  bool filterFlag = false;
  EventRef slotEvent;
  int32 slotQueue = 0;
  QE **slotCell = nullptr;
};

TrackingState &State() {
  static TrackingState *s = new TrackingState;
  return *s;
}

struct TrackingEvent {
  WEventRec event;
  ObjHeap heap;
};

struct Withheld {
  std::mutex lock;
  std::vector<TrackingEvent> events;
};

Withheld &WithheldEvents() {
  static Withheld *w = new Withheld;
  return *w;
}

// An event of these kinds may overwrite the last withheld one instead of adding an entry.
bool Coalesces(int32 kind) { return kind == 3 || kind == 4 || kind == 11; }

}  // namespace

// ---- the loop and its slot

void TrackingLoopBegin(ObjHeap heap) {
  TrackingState &s = State();
  std::lock_guard<std::mutex> l(s.lock);
  // Only the outermost loop sets the panel: a nested begin raises the depth from 1 to 2 and keeps
  // the first heap.
  if (s.depth++ == 0) s.heap = heap;
}

void TrackingLoopEnd(void) {
  // Runs before the lock is taken, because it locks the same non-recursive mutex.
  FinishTrackingFilter();
  TrackingState &s = State();
  std::lock_guard<std::mutex> l(s.lock);
  // An end without a begin leaves the depth at 0 instead of making it negative.
  if (s.depth > 0 && --s.depth == 0) s.heap = nullptr;
}

int32 TrackingDepth(void) {
  TrackingState &s = State();
  std::lock_guard<std::mutex> l(s.lock);
  return s.depth;
}

void NoteTrackingFilter(ObjHeap heap) {
  TrackingState &s = State();
  std::lock_guard<std::mutex> l(s.lock);
  // Filter events of other panels, or outside a loop, leave the flag alone and complete in the
  // ordinary way.
  if (s.depth <= 0 || !heap || heap != s.heap) return;
  if (s.filterFlag) DWarn("more than one filter event generated in tracking loop?");
  s.filterFlag = true;
}

bool TrackingSlotHoldsEvent(void) {
  TrackingState &s = State();
  std::lock_guard<std::mutex> l(s.lock);
  return bool(s.slotEvent);
}

bool TrackingFilterPending(void) { return evf::TrackingFlagSet(); }

bool evf::TrackingFlagSet(void) {
  TrackingState &s = State();
  std::lock_guard<std::mutex> l(s.lock);
  return s.filterFlag;
}

ObjHeap evf::TrackingHeap(void) {
  TrackingState &s = State();
  std::lock_guard<std::mutex> l(s.lock);
  return s.heap;
}

void evf::StoreInTrackingSlot(const EventRef &event, int32 queueId, QE **cell) {
  TrackingState &s = State();
  std::lock_guard<std::mutex> l(s.lock);
  s.slotEvent = event;
  s.slotQueue = queueId;
  s.slotCell = cell;
}

void evf::ClearTrackingFlag(void) {
  TrackingState &s = State();
  std::lock_guard<std::mutex> l(s.lock);
  s.filterFlag = false;
}

int32 ProcessTrackingFilter(ObjHeap heap, WEventRec *loopEvent) {
  TrackingState &s = State();
  EventRef event;
  int32 queueId;
  QE **cell;
  {
    std::lock_guard<std::mutex> l(s.lock);
    // Returns 0 while the handlers are still busy: the flag is up but ProcessFilterEvent has not
    // filled the slot.
    if (!s.filterFlag || !s.slotEvent) return 0;
    if (s.slotEvent->Heap() != heap) {
      DWarn("Oh the Humanity!!!");
      return 0;
    }
    // The slot is copied and the lock released before the work below, so code reached from there
    // can ask for the tracking state without deadlock.
    event = s.slotEvent;
    queueId = s.slotQueue;
    cell = s.slotCell;
  }
  AbstractEvent *e = event.get();
  FilterData d{};
  if (PopFilterData(e->Heap(), &d, e->Sequence()) != 0) return 0;
  const ObjHeap unlockHeap = d.target != d.heap ? d.target : e->Heap();
  // Becomes 1 only when *loopEvent was filled with a mouse or key event for the loop to handle; a
  // tree action is performed here and leaves it 0.
  int32 result = 0;
  const uInt32 type = e->EType();
  if (type == kEvTypeMouseDown_ && e->Kind() == kEvRecMouse) {
    *loopEvent = evf::RebuiltMouseDown(d, static_cast<MouseEvent *>(e)->Rec());
    result = 1;
  } else if ((type == kEvTypeKeyDown_ || type == kEvTypeKeyRepeat_) && e->Kind() == kEvRecKey) {
    *loopEvent = evf::RebuiltKey(d, static_cast<KeyEvent *>(e)->Rec());
    result = 1;
  } else if (evf::IsTreeFilter(type)) {
    evf::TreeAction(e);
  } else {
    DWarn("Unknown event %08x in ProcessFilterEvent", unsigned(type));
  }
  (void)FDestroyPath(&d.path);
  (void)evo::DecrementQueueHandlers(queueId, 1, 0);
  // The unlock is posted, not sent, and follows the decrement so that the event's own lock no
  // longer counts.
  evf::UnlockAfterAction(unlockHeap, 1);
  evo::ResumeWaitingElement(cell);
  std::lock_guard<std::mutex> l(s.lock);
  // The local reference still holds the event, so clearing the slot does not destroy it under the
  // lock.
  s.slotEvent = EventRef();
  s.slotQueue = 0;
  s.slotCell = nullptr;
  s.filterFlag = false;
  return result;
}

void FinishTrackingFilter(void) {
  TrackingState &s = State();
  EventRef event;
  int32 queueId = 0;
  QE **cell = nullptr;
  {
    std::lock_guard<std::mutex> l(s.lock);
    event = std::move(s.slotEvent);
    s.slotEvent = EventRef();
    queueId = s.slotQueue;
    cell = s.slotCell;
    // Lowered even when the slot is empty: an event still with its handlers then takes the normal
    // path in ProcessFilterEvent.
    s.filterFlag = false;
    s.slotQueue = 0;
    s.slotCell = nullptr;
  }
  if (!event) return;
  // Posted with discard 0, so the action is still performed. The queue entry is intact, because
  // storing the event in the slot did not lower its handler count.
  if (WPostCallEvent(ProcessFilterReply, 0, kLevelNotModal, 0, 0, reinterpret_cast<intptr_t>(event->Heap()),
                     queueId, reinterpret_cast<intptr_t>(cell), nullptr) != kErrNone) {
    DWarn("the filter event of the tracking loop could not be completed");
  }
}

void ResetTrackingState(void) {
  TrackingState &s = State();
  std::lock_guard<std::mutex> l(s.lock);
  s.depth = 0;
  s.heap = nullptr;
  s.filterFlag = false;
  // The slot's event is dropped without action, and its waiting element is not resumed.
  s.slotEvent = EventRef();
  s.slotQueue = 0;
  s.slotCell = nullptr;
  Withheld &w = WithheldEvents();
  std::lock_guard<std::mutex> lw(w.lock);
  w.events.clear();
}

// ---- withheld events

void TrackingEventPush(const WEventRec *event, ObjHeap heap) {
  if (!event) return;
  Withheld &w = WithheldEvents();
  std::lock_guard<std::mutex> l(w.lock);
  // Only the last entry is compared, which preserves the order: kinds 3, 3, 3 for one heap leave
  // one entry with the newest event, while 3, 5, 3 leave three.
  if (Coalesces(event->kind) && !w.events.empty()) {
    TrackingEvent &last = w.events.back();
    if (last.event.kind == event->kind && last.heap == heap) {
      last.event = *event;
      return;
    }
  }
  w.events.push_back(TrackingEvent{*event, heap});
}

int32 TrackingEventAny(ObjHeap heap, int32 any) {
  Withheld &w = WithheldEvents();
  std::lock_guard<std::mutex> l(w.lock);
  if (any) return w.events.empty() ? 0 : 1;
  for (const TrackingEvent &t : w.events) {
    if (t.heap == heap) return 1;
  }
  return 0;
}

int32 TrackingEventPop(WEventRec *out, ObjHeap heap, int32 any) {
  Withheld &w = WithheldEvents();
  std::lock_guard<std::mutex> l(w.lock);
  // Takes the oldest match. With any set the heap is ignored, and a null out still removes the
  // event.
  for (auto it = w.events.begin(); it != w.events.end(); ++it) {
    if (!any && it->heap != heap) continue;
    if (out) *out = it->event;
    w.events.erase(it);
    return 1;
  }
  if (any) {
    DWarn("No Events To Pop for tracking loop");
  } else {
    DWarn("No Events To Pop for heap: %x", unsigned(uintptr_t(heap)));
  }
  return 0;
}

void DropTrackingEvents(ObjHeap heap) {
  Withheld &w = WithheldEvents();
  std::lock_guard<std::mutex> l(w.lock);
  std::erase_if(w.events, [heap](const TrackingEvent &t) { return t.heap == heap; });
}
