// The event oracle's queue objects: creation, observers, flushing, the
// handler count of the first event and the destruction of a queue.
#include <algorithm>

#include "exec/events/event_oracle_internal.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/exec.h"

using namespace evo;

namespace {

// Adapts UnlockPanelForEvent to the four-word signature of a posted call: heap and quiet travel in
// the first two words.
void UnlockPanelLater(intptr_t heap, intptr_t quiet, intptr_t, intptr_t) {
  EventOracle::UnlockPanelForEvent(reinterpret_cast<ObjHeap>(heap), int32(quiet));
}

bool BelongsTo(const QueuedEvent &e, ObjHeap heap) { return !heap || (e.event && e.event->Heap() == heap); }

}  // namespace

EventQueueObject *evo::QueueAt(int32 id) {
  if (id < 0 || size_t(id) >= gOracle.queues.size()) return nullptr;
  return gOracle.queues[size_t(id)].get();
}

// The pointer stays usable after the lock is dropped: growing the table moves only the
// unique_ptrs, and DestroyQueue frees a queue by its state, leaving the object in place.
EventQueueObject *evo::LookUpQueue(int32 id) {
  TableLock t(gOracle.tableLock);
  return QueueAt(id);
}

std::unique_ptr<EventQueueObject> evo::NewQueueObject(void) {
  auto q = std::make_unique<EventQueueObject>();
  if (ThMutexCreate(&q->lock, "EventQueue") != kErrNone) return nullptr;
  if (ThMutexCreate(&q->callbackLock, "EventQueueCallback") != kErrNone) {
    (void)ThMutexDestroy(q->lock);
    return nullptr;
  }
  return q;
}

void evo::DeleteQueueObject(std::unique_ptr<EventQueueObject> &q) {
  if (!q) return;
  q->events.clear();
  (void)ThMutexDestroy(q->callbackLock);
  (void)ThMutexDestroy(q->lock);
  q.reset();
}

void evo::FireAll(const std::vector<Occurrence> &occs) {
  for (Occurrence o : occs) (void)Occur(o);
}

void evo::QueueRefEvent(EventQueueObject *q, const EventRef &event, int32 ref, int32 lockFlag,
                        std::vector<Occurrence> *fire) {
  {
    QueueLock l(q->lock);
    if (!q->events.empty() && q->events.front().releaseAfterDone) DWarn("QueueRefEvent leak");
    q->events.push_back(QueuedEvent{ref, event, lockFlag, 0});
    // Observers are copied while the lock is held and left for the caller to raise, so no
    // occurrence fires under the queue lock. Each queued event adds every observer once.
    fire->insert(fire->end(), q->observers.begin(), q->observers.end());
  }
  if (lockFlag) EventOracle::LockPanelForEvent(event->Heap());
  if (event->ESource() == kEvSrcUI && event->EType() == kEvTypeAppExit) gOracle.pendingAppExit.fetch_add(1);
}

void evo::UnlockPanels(const std::vector<QueuedEvent> &gone, int32 now, int32 quiet) {
  for (const QueuedEvent &e : gone) {
    if (!e.panelLock || !e.event) continue;
    ObjHeap heap = e.event->Heap();
    // With now at 0 the unlock is posted instead of run inside the caller, which may hold the
    // registration lock, as DestroyQueue does.
    if (now) {
      EventOracle::UnlockPanelForEvent(heap, quiet);
    } else if (WPostProcCall(UnlockPanelLater, reinterpret_cast<intptr_t>(heap), quiet, 0, 0) != kErrNone) {
      DWarn("event oracle: the panel unlock could not be posted");
    }
  }
}

// Removes the events of the heap (all for null). A first event held by a
// handler stays, marked to go when the handler is done. Returns what was
// removed; the caller releases it outside the queue lock.
std::vector<QueuedEvent> evo::Flush(EventQueueObject *q, ObjHeap heap) {
  std::vector<QueuedEvent> gone;
  QueueLock l(q->lock);
  auto first = q->events.begin();
  // The first event is in use while handlers is above 0, so the sweep starts behind it. With three
  // events, two handlers and a null heap, the first is marked, the state becomes
  // kEvQueueReleasePending and the other two are returned.
  if (q->handlers > 0 && first != q->events.end()) {
    if (BelongsTo(*first, heap)) first->releaseAfterDone = 1;
    // DecrementHandlers reads this state when the last handler finishes and then runs
    // FlushAndReset, which completes the release put off here.
    if (!heap) q->state = kEvQueueReleasePending;
    ++first;
  }
  for (auto it = first; it != q->events.end();) {
    if (BelongsTo(*it, heap)) {
      gone.push_back(std::move(*it));
      it = q->events.erase(it);
    } else {
      ++it;
    }
  }
  return gone;
}

// Forgets the observers; a queue without handler is emptied and freed.
std::vector<QueuedEvent> evo::Reset(EventQueueObject *q) {
  std::vector<QueuedEvent> gone;
  QueueLock l(q->lock);
  q->observers.clear();
  if (q->handlers == 0) {
    for (QueuedEvent &e : q->events) gone.push_back(std::move(e));
    q->events.clear();
    q->state = kEvQueueFree;
  }
  return gone;
}

// Flush and Reset each take the queue lock on their own, so an event can arrive between them; rest
// picks it up when no handler is active. Panels are unlocked after both have let go of the lock.
void evo::FlushAndReset(EventQueueObject *q) {
  std::vector<QueuedEvent> gone = Flush(q, nullptr);
  std::vector<QueuedEvent> rest = Reset(q);
  UnlockPanels(gone, 0, 0);
  UnlockPanels(rest, 0, 0);
}

// One handler finished the first event: the last one removes it.
int32 evo::DecrementHandlers(EventQueueObject *q, int32 unlockNow, int32 arg) {
  if (!unlockNow && arg) DWarn("Incorrect parameters for DecrementHandlers");
  std::vector<QueuedEvent> done;
  int32 count;
  bool release = false;
  {
    QueueLock l(q->lock);
    if (q->handlers == 0) {
      DWarn("Decrement Handlers called on queue with no handlers");
      return 0;
    }
    // A count of 2 drops to 1 and leaves the event in place; 1 drops to 0 and takes it out. It
    // moves to done so that the panel unlock happens after the queue lock is released.
    if (q->handlers == 1 && !q->events.empty()) {
      done.push_back(std::move(q->events.front()));
      q->events.pop_front();
      q->handlers = 0;
      release = q->state == kEvQueueReleasePending;
    } else {
      --q->handlers;
    }
    count = q->handlers;
  }
  UnlockPanels(done, unlockNow, arg);
  if (release) FlushAndReset(q);
  return count;
}

int32 evo::DecrementQueueHandlers(int32 queueId, int32 unlockNow, int32 arg) {
  EventQueueObject *q = LookUpQueue(queueId);
  return q ? DecrementHandlers(q, unlockNow, arg) : 0;
}

void evo::ResumeWaitingElement(QE **cell) {
  if (!cell || !*cell) return;
  // The cell is emptied before scheduling, so a second call through it finds nothing and does not
  // schedule the element again.
  QE *qe = *cell;
  *cell = nullptr;
  SchedQE(qe);
}

MgErr EventOracle::CreateQueue(int32 *queueId, Occurrence occ, int32 creationWord) {
  if (!queueId) return kErrArg;
  EventQueueObject *q = nullptr;
  {
    TableLock t(gOracle.tableLock);
    auto &queues = gOracle.queues;
    // Id 0 is never handed out, and entry 0 must already exist for the append to land at id. With
    // entries 0 to 2 and only 2 free, id is 2; with none free it is 3, the index push_back fills.
    size_t id = 1;
    while (id < queues.size() && queues[id]->state != kEvQueueFree) ++id;
    if (id == queues.size()) {
      auto fresh = NewQueueObject();
      if (!fresh) return kErrMemFull;
      try {
        queues.push_back(std::move(fresh));
      } catch (const std::bad_alloc &) {
        return kErrMemFull;
      }
    }
    q = queues[id].get();
    {
      QueueLock l(q->lock);
      // Marked while the table lock is still held, so a second creator cannot pick the same free
      // queue.
      q->state = kEvQueueInUse;
      q->callbackDepth = 0;
      q->creationWord = creationWord;
    }
    *queueId = int32(id);
  }
  return occ ? ObserveQueue(*queueId, occ) : kErrNone;
}

int32 EventOracle::ObserveQueue(int32 queueId, Occurrence occ) {
  EventQueueObject *q = LookUpQueue(queueId);
  if (!q) {
    DWarn("Trying to observe invalid queue");
    return 1;
  }
  int32 pending = 0;
  {
    QueueLock l(q->lock);
    if (std::find(q->observers.begin(), q->observers.end(), occ) != q->observers.end()) return 0;
    q->observers.push_back(occ);
    // Counted under the same lock that adds the observer: events already queued are made up for by
    // the loop below, later ones by QueueRefEvent. Three waiting events mean three occurrences.
    pending = int32(q->events.size());
  }
  for (int32 i = 0; i < pending; ++i) (void)Occur(occ);
  return 0;
}

int32 EventOracle::UnobserveQueue(int32 queueId, Occurrence occ) {
  EventQueueObject *q = LookUpQueue(queueId);
  if (!q) {
    DWarn("Trying to unobserve invalid queue");
    return 1;
  }
  QueueLock l(q->lock);
  q->observers.erase(std::remove(q->observers.begin(), q->observers.end(), occ), q->observers.end());
  return 0;
}

// Entry 0 and free queues count too, so this is the upper bound for ids, not the number in use.
int32 EventOracle::QueueCount(void) {
  TableLock t(gOracle.tableLock);
  return int32(gOracle.queues.size());
}

EventQueueInfo EventOracle::QueueInfo(int32 queueId) {
  EventQueueObject *q = LookUpQueue(queueId);
  if (!q) return {-1, 0, 0, 0, 0};
  QueueLock l(q->lock);
  return {q->state, q->handlers, int32(q->events.size()), int32(q->observers.size()), q->creationWord};
}

void EventOracle::DestroyQueue(int32 queueId, int32 force) {
  // Taken before the table and queue locks to keep the rank order, and held until
  // RemoveQueueRegistrations is done, since that takes no lock of its own.
  RegLock r;
  std::vector<QueuedEvent> gone, rest;
  {
    TableLock t(gOracle.tableLock);
    EventQueueObject *q = QueueAt(queueId);
    if (!q || queueId == 0) {
      DWarn("destroying an invalid event queue %ld", long(queueId));
      return;
    }
    int32 handlers;
    {
      QueueLock l(q->lock);
      handlers = q->handlers;
    }
    if (handlers != 0) {
      DWarn("WARNING: destroying QueueObject with numHandlers==%d (> 0), force=%d", int(handlers), int(force));
    }
    gone = Flush(q, nullptr);
    rest = Reset(q);
  }
  RemoveQueueRegistrations(queueId);
  UnlockPanels(gone, 0, 0);
  UnlockPanels(rest, 0, 0);
}

