// The event oracle: queues, registrations per slot, dispatch and the
// completion of events. One static object, prepared by Init at start-up.
#include <algorithm>
#include <atomic>
#include <iterator>

#include "exec/event_oracle_internal.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/obj_class.h"
#include "zr/panel_object.h"
#include "zr/vi.h"

using namespace evo;

namespace {

constexpr int32 kClassKindWithInnerControl = 100;
constexpr int32 kEvtUnlockPanelInput = 56;  // engine event: deferred input of the window resumes

struct RegisteredHandler {
  int32 queueId;
  int32 ref;
  int32 panelLock;
};

struct EventRegistration {
  int32 source;
  uInt32 type;
  int32 level;
  std::vector<RegisteredHandler> handlers;
};

struct EventSourceSlot {
  ObjHeap heap = nullptr;
  int32 control = 0;
  int32 ref = 0;
  std::vector<EventRegistration> regs;
};

// State shared by the whole oracle. tableLock guards the queues vector, regLock guards slots and
// the registrations in them, and each queue's own lock guards its events, observers, state and
// handler count. Queue ids and slot numbers are plain indices into the two vectors, so entries are
// marked free and reused while the oracle is up, not erased.
struct Oracle {
  std::vector<std::unique_ptr<EventQueueObject>> queues;
  ThMutex *tableLock = nullptr;
  std::vector<EventSourceSlot> slots;
  ThMutex *regLock = nullptr;
  ThMutex *remoteLock = nullptr;  // panel-lock clearing
  std::atomic<int32> filterSequence{0};
};

Oracle gOracle;
// The thread that owns the registration lock for a run of dynamic
// registrations does not take it again.
thread_local bool tDynamicOwner = false;

// ---- locks

class RegLock {
 public:
  // Remembers whether this guard really took the lock. Inside a dynamic run the thread already
  // holds it, so the guard takes nothing and must release nothing, or the run would lose its lock
  // early.
  RegLock() : took_(!tDynamicOwner) {
    if (took_) LockRanked(gOracle.regLock, kRankRegistration);
  }
  ~RegLock() {
    if (took_) UnlockRanked(gOracle.regLock, kRankRegistration);
  }
  RegLock(const RegLock &) = delete;
  RegLock &operator=(const RegLock &) = delete;

 private:
  bool took_;
};

template <LockRank R>
class Ranked {
 public:
  explicit Ranked(ThMutex *m) : m_(m) { LockRanked(m_, R); }
  ~Ranked() { UnlockRanked(m_, R); }
  Ranked(const Ranked &) = delete;
  Ranked &operator=(const Ranked &) = delete;

 private:
  ThMutex *m_;
};
using TableLock = Ranked<kRankQueueTable>;
using QueueLock = Ranked<kRankQueue>;

// The queue of an id; the caller holds the table lock.
EventQueueObject *QueueAt(int32 id) {
  if (id < 0 || size_t(id) >= gOracle.queues.size()) return nullptr;
  return gOracle.queues[size_t(id)].get();
}

// The pointer stays usable after the table lock is released: the vector holds owning pointers, so
// growth moves only those, and queue objects are deleted only when the oracle goes down or fails
// to start.
EventQueueObject *LookUpQueue(int32 id) {
  TableLock t(gOracle.tableLock);
  return QueueAt(id);
}

// ---- queue objects

std::unique_ptr<EventQueueObject> NewQueueObject() {
  auto q = std::make_unique<EventQueueObject>();
  if (ThMutexCreate(&q->lock, "EventQueue") != kErrNone) return nullptr;
  if (ThMutexCreate(&q->callbackLock, "EventQueueCallback") != kErrNone) {
    (void)ThMutexDestroy(q->lock);
    return nullptr;
  }
  return q;
}

void DeleteQueueObject(std::unique_ptr<EventQueueObject> &q) {
  if (!q) return;
  q->events.clear();
  (void)ThMutexDestroy(q->callbackLock);
  (void)ThMutexDestroy(q->lock);
  q.reset();
}

// Must run with no oracle lock held, which is why callers first collect the occurrences in a
// vector.
void FireAll(const std::vector<Occurrence> &occs) {
  for (Occurrence o : occs) (void)Occur(o);
}

// Appends the event; adds the observers to fire once no oracle lock is
// held.
void QueueRefEvent(EventQueueObject *q, const EventRef &event, int32 ref, int32 lockFlag,
                   std::vector<Occurrence> *fire) {
  {
    QueueLock l(q->lock);
    if (!q->events.empty() && q->events.front().releaseAfterDone) DWarn("QueueRefEvent leak");
    // The event is appended and the observers are copied under one hold of the queue lock.
    // ObserveQueue relies on this: an observer is either in the list now and fired for this event,
    // or arrives later and counts the event as pending.
    q->events.push_back(QueuedEvent{ref, event, lockFlag, 0});
    fire->insert(fire->end(), q->observers.begin(), q->observers.end());
  }
  if (lockFlag) EventOracle::LockPanelForEvent(event->Heap());
}

void UnlockPanelLater(intptr_t heap, intptr_t quiet, intptr_t, intptr_t) {
  EventOracle::UnlockPanelForEvent(reinterpret_cast<ObjHeap>(heap), int32(quiet));
}

// Unlocks the panels of finished or flushed events that locked them.
void UnlockPanels(const std::vector<QueuedEvent> &gone, int32 now, int32 quiet) {
  // Only events queued with a panel lock undo one. With now set the unlock runs on the spot;
  // otherwise it is posted through WPostProcCall and UnlockPanelLater makes the same call
  // afterwards.
  for (const QueuedEvent &e : gone) {
    if (!e.panelLock || !e.event) continue;
    ObjHeap heap = e.event->Heap();
    if (now) {
      EventOracle::UnlockPanelForEvent(heap, quiet);
    } else if (WPostProcCall(UnlockPanelLater, reinterpret_cast<intptr_t>(heap), quiet, 0, 0) != kErrNone) {
      DWarn("event oracle: the panel unlock could not be posted");
    }
  }
}

bool BelongsTo(const QueuedEvent &e, ObjHeap heap) { return !heap || (e.event && e.event->Heap() == heap); }

// Removes the events of the heap (all for null). A first event held by a
// handler stays, marked to go when the handler is done. Returns what was
// removed; the caller releases it outside the queue lock.
std::vector<QueuedEvent> Flush(EventQueueObject *q, ObjHeap heap) {
  std::vector<QueuedEvent> gone;
  QueueLock l(q->lock);
  auto first = q->events.begin();
  // With a handler active, the first event's record is in use, so the sweep starts at the second
  // event. Take three queued events, one handler and a null heap: two are removed, the first is
  // marked, and the queue becomes release-pending.
  if (q->handlers > 0 && first != q->events.end()) {
    if (BelongsTo(*first, heap)) first->releaseAfterDone = 1;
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
std::vector<QueuedEvent> Reset(EventQueueObject *q) {
  std::vector<QueuedEvent> gone;
  QueueLock l(q->lock);
  q->observers.clear();
  // A queue with an active handler keeps its first event and its state here. DecrementHandlers
  // sees the pending state when the last handler finishes and runs the flush and reset again,
  // which then frees the queue.
  if (q->handlers == 0) {
    for (QueuedEvent &e : q->events) gone.push_back(std::move(e));
    q->events.clear();
    // From here on CreateQueue may hand this id out again, so the events have to be gone before
    // the state changes.
    q->state = kEvQueueFree;
  }
  return gone;
}

// Flush and Reset each take the queue lock on their own. Events that slip in between the two calls
// end up in the second list, so their panel locks are released too.
void FlushAndReset(EventQueueObject *q) {
  std::vector<QueuedEvent> gone = Flush(q, nullptr);
  std::vector<QueuedEvent> rest = Reset(q);
  UnlockPanels(gone, 0, 0);
  UnlockPanels(rest, 0, 0);
}

// One handler finished the first event: the last one removes it.
int32 DecrementHandlers(EventQueueObject *q, int32 unlockNow, int32 arg) {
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
    // Several handlers can hold the same first event. With a count of 2, the first completion only
    // lowers it to 1; the second removes the event and sets the count to 0.
    if (q->handlers == 1 && !q->events.empty()) {
      done.push_back(std::move(q->events.front()));
      q->events.pop_front();
      q->handlers = 0;
      // Read while the lock is held but acted on after it is released, because FlushAndReset takes
      // the same lock again.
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

// Wakes the element parked in the cell, if there is one. The cell is emptied before scheduling, so
// a second call with the same cell does nothing.
void ResumeWaitingElement(QE **cell) {
  if (!cell || !*cell) return;
  QE *qe = *cell;
  *cell = nullptr;
  SchedQE(qe);
}

// ---- slots

// The object a control's registrations belong to: the inner control of a
// class-100 control. 0 when the control has no annex (reported).
int32 RegisteredControl(ObjHeap heap, int32 control) {
  control = InnerControl(heap, control);
  if (!FindPart(heap, control, kPartAnnex, 0)) {
    DWarn("DDO does not have an annex");
    return 0;
  }
  return control;
}

// The slot of (heap, control) from 1 up, 0 when it has none; under the
// registration lock.
int32 FindSlot(ObjHeap heap, int32 control) {
  // The search starts at 1 because slot 0 holds the registrations without a panel object, and its
  // number doubles as the "none" result. Slots without registrations are skipped, as they count as
  // free.
  for (size_t i = 1; i < gOracle.slots.size(); ++i) {
    const EventSourceSlot &s = gOracle.slots[i];
    if (!s.regs.empty() && s.heap == heap && s.control == control) return int32(i);
  }
  return 0;
}

// Takes the first slot without registrations or appends one. The slot still counts as free until a
// registration is added, so the caller must add one before it lets go of the registration lock.
// Appending can move the vector, so references to slots taken earlier are no longer valid.
int32 ClaimSlot(ObjHeap heap, int32 control, int32 ref) {
  size_t i = 1;
  while (i < gOracle.slots.size() && !gOracle.slots[i].regs.empty()) ++i;
  if (i == gOracle.slots.size()) gOracle.slots.emplace_back();
  EventSourceSlot &s = gOracle.slots[i];
  s.heap = heap;
  s.control = control;
  s.ref = control ? 0 : ref;
  return int32(i);
}

// Clears the slot's identity but leaves it in the vector, so the numbers of the slots after it do
// not shift. Slot 0 is permanent.
void FreeSlotIfEmpty(EventSourceSlot &s, size_t index) {
  if (index == 0 || !s.regs.empty()) return;
  s.heap = nullptr;
  s.control = 0;
  s.ref = 0;
}

EventRegistration *FindRegistration(EventSourceSlot &s, int32 source, uInt32 type, int32 level) {
  for (EventRegistration &r : s.regs) {
    if (r.source == source && r.type == type && r.level == level) return &r;
  }
  return nullptr;
}

// Where a registration of (source, heap, control) lives: slot 0 for the
// events without panel object. -1 when the control cannot hold one.
struct SlotKey {
  bool common;
  ObjHeap heap;
  int32 control;
};
// Returns false when the control cannot hold a registration. A heap with a control gives that
// control's slot, a heap alone gives the panel's slot with control 0, and anything else, including
// an automation source without a control, goes to slot 0.
bool KeyFor(int32 source, ObjHeap heap, int32 control, SlotKey *key) {
  *key = {true, nullptr, 0};
  if (heap && control) {
    const int32 c = RegisteredControl(heap, control);
    if (!c) return false;
    *key = {false, heap, c};
  } else if (heap && source != kEvSrcAutomation) {
    *key = {false, heap, 0};
  }
  return true;
}

// For user-interface events a queue counts once per registration, whatever the reference. For
// other sources the same queue may appear several times with different references, and each is
// added and removed separately.
bool SameHandler(const RegisteredHandler &h, int32 source, int32 queueId, int32 ref) {
  return h.queueId == queueId && (source == kEvSrcUI || h.ref == ref);
}

bool IsFilter(AbstractEvent *e) {
  return EvIsUIFilter(e->ESource(), e->EType()) ||
         (e->ESource() == kEvSrcAutomation && (uInt32(e->Flags()) & 0x80000000u));
}

// The slot a filter event continues from.
int32 SlotOfEvent(AbstractEvent *e) {
  RegLock r;
  if (!e->Heap()) return 0;
  return FindSlot(e->Heap(), e->DDO());
}

// Puts the event into the registered queues under the registration lock:
// 1 when a queue took it.
int32 DispatchLocked(const EventRef &event, int32 slot, int32 afterQueue, std::vector<Occurrence> *fire) {
  AbstractEvent *e = event.get();
  // The slot index is in the low 16 bits of the argument; 0x30002 gives slot 2.
  const size_t index = size_t(slot & 0xFFFF);
  RegLock r;
  if (index >= gOracle.slots.size()) {
    DWarn("Sanity Failure: Incorrect event dispatching");
    return 0;
  }
  EventSourceSlot &s = gOracle.slots[index];
  // The slot number was looked up before this lock was taken, so the slot may since have been
  // freed or claimed for another object. Comparing the control, and the heap for user-interface
  // events, keeps the event from reaching someone else's handlers.
  if (e->DDO() != s.control || (e->ESource() == kEvSrcUI && e->Heap() != s.heap)) {
    DWarn("Sanity Failure: Incorrect event dispatching");
    return 0;
  }
  EventRegistration *reg = FindRegistration(s, e->ESource(), e->EType(), e->Flags());
  if (!reg) return 0;
  const bool filter = IsFilter(e);
  if (afterQueue == -1) {
    // Numbered only on the first dispatch (afterQueue of -1). When the event later moves on to
    // further queues, it keeps this number.
    if (EvIsUIFilter(e->ESource(), e->EType())) e->SetSequence(gOracle.filterSequence.fetch_add(1));
    // No VI reference of a panel's VI exists yet: the field stays 0.
    e->SetVIRefC(0);
  }
  size_t start = 0;
  if (afterQueue != -1) {
    // Continuing a filter event: delivery resumes behind the queue that has just finished. With
    // handlers for queues 3, 5 and 8 and afterQueue 5, it starts at queue 8. If that queue was
    // unregistered meanwhile, its place is unknown and the event goes no further.
    auto it = std::find_if(reg->handlers.begin(), reg->handlers.end(),
                           [&](const RegisteredHandler &h) { return h.queueId == afterQueue; });
    if (it == reg->handlers.end()) return 0;
    start = size_t(it - reg->handlers.begin()) + 1;
  }
  const bool fromPanel = e->Heap() != nullptr && e->ESource() != kEvSrcAutomation;
  int32 took = 0;
  for (size_t i = start; i < reg->handlers.size(); ++i) {
    const RegisteredHandler &h = reg->handlers[i];
    // An event without a panel that carries a reference reaches only handlers registered for that
    // reference; a reference of 0 reaches them all.
    if (!fromPanel && e->Ref() != 0 && h.ref != e->Ref()) continue;
    EventQueueObject *q;
    {
      // The table lock is held across the append. DestroyQueue flushes under the same lock, so an
      // event cannot be added in the middle of a flush. The order registration, table, queue
      // follows the lock ranks.
      TableLock t(gOracle.tableLock);
      q = QueueAt(h.queueId);
      if (q) QueueRefEvent(q, event, h.ref, h.panelLock, fire);
    }
    if (!q) continue;
    took = 1;
    // A filter event visits one queue at a time; DoneProcessingEvent sends it on. A notify event
    // is put into each matching queue in this single pass.
    if (filter) break;
  }
  return took;
}

}  // namespace

int32 evo::InnerControl(ObjHeap heap, int32 control) {
  if (ObjIsKindOf(heap, control, kClassKindWithInnerControl)) {
    const int32 inner = FindPart(heap, control, kPartTypeDefControl, 0);
    if (inner) return inner;
  }
  return control;
}

// ---------------------------------------------------------------------
// Start-up and shutdown

MgErr EventOracle::Init(void) {
  Oracle &o = gOracle;
  if (o.tableLock) return kErrNone;  // already up
  o.queues.reserve(10);
  o.slots.reserve(10);
  // Slot 0, for events without a panel object, must exist before any registration or dispatch,
  // since both index it without creating it.
  o.slots.emplace_back();
  auto q0 = NewQueueObject();
  if (!q0) return kErrMemFull;
  // Queue 0 is created only to occupy the index. CreateQueue searches from 1 and RegisterEvent
  // refuses ids below 1, so 0 is never a usable queue id.
  o.queues.push_back(std::move(q0));
  ThMutex **locks[] = {&o.tableLock, &o.regLock, &o.remoteLock};
  const char *names[] = {"EventQueueTable", "EventRegistration", "EventRemoteBookkeeping"};
  for (size_t i = 0; i < std::size(locks); ++i) {
    if (ThMutexCreate(locks[i], names[i]) != kErrNone) {
      for (size_t j = 0; j < i; ++j) {
        (void)ThMutexDestroy(*locks[j]);
        *locks[j] = nullptr;
      }
      DeleteQueueObject(o.queues[0]);
      o.queues.clear();
      o.slots.clear();
      return kErrMemFull;
    }
  }
  o.filterSequence = 0;
  return kErrNone;
}

void EventOracle::Uninit(void) {
  Oracle &o = gOracle;
  if (!o.tableLock) return;
  {
    // The two locks are taken one after the other, not nested: registration ranks below the table
    // and could not be taken inside it. Both scopes end before the mutexes are destroyed.
    TableLock t(o.tableLock);
    for (auto &q : o.queues) DeleteQueueObject(q);
    o.queues.clear();
  }
  {
    RegLock r;
    o.slots.clear();
  }
  for (ThMutex **m : {&o.tableLock, &o.regLock, &o.remoteLock}) {
    (void)ThMutexDestroy(*m);
    *m = nullptr;
  }
}

// ---------------------------------------------------------------------
// Queues

MgErr EventOracle::CreateQueue(int32 *queueId, Occurrence occ, int32 creationWord) {
  if (!queueId) return kErrArg;
  EventQueueObject *q = nullptr;
  {
    TableLock t(gOracle.tableLock);
    auto &queues = gOracle.queues;
    // Reuses the lowest free id before growing the table. A destroyed queue that still has an
    // active handler is release-pending, not free, and is passed over.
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
      q->state = kEvQueueInUse;
      q->callbackDepth = 0;
      q->creationWord = creationWord;
    }
    *queueId = int32(id);
  }
  // Done after the table lock is released, because ObserveQueue looks the queue up and takes that
  // lock itself.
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
    // Counted under the same lock that adds the observer, so each event is signalled to it once:
    // those already waiting by the loop below, later ones by QueueRefEvent. With three events
    // waiting the occurrence fires three times. An observer that is already listed gets no new
    // signals.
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
  // Taken first and kept to the end, so no dispatch can find the queue through a registration
  // while it is being emptied. It also has the lowest rank and could not be taken after the table
  // lock.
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
    // With no active handler the queue is empty and free after these two calls. With one, the
    // first event stays until DecrementHandlers finishes the job, so the record the handler is
    // reading remains valid.
    gone = Flush(q, nullptr);
    rest = Reset(q);
  }
  for (size_t i = 1; i < gOracle.slots.size(); ++i) {
    EventSourceSlot &s = gOracle.slots[i];
    for (EventRegistration &reg : s.regs) {
      std::erase_if(reg.handlers, [&](const RegisteredHandler &h) { return h.queueId == queueId; });
    }
    // A registration without handlers is dropped, and a slot without registrations becomes free.
    // FindSlot and ClaimSlot depend on this, as they judge a slot by whether its list is empty.
    std::erase_if(s.regs, [](const EventRegistration &reg) { return reg.handlers.empty(); });
    FreeSlotIfEmpty(s, i);
  }
  std::erase_if(gOracle.slots[0].regs, [&](EventRegistration &reg) {
    std::erase_if(reg.handlers, [&](const RegisteredHandler &h) { return h.queueId == queueId; });
    return reg.handlers.empty();
  });
  UnlockPanels(gone, 0, 0);
  UnlockPanels(rest, 0, 0);
}

// ---------------------------------------------------------------------
// Registration

int32 EventOracle::RegisterEvent(int32 queueId, int32 source, uInt32 type, int32 level, int32 panelLock,
                                 ObjHeap heap, int32 control, int32 ref, int32 callbackVI, int32, int32, int32) {
  if (queueId < 1 || queueId >= QueueCount()) {
    DWarn("Registering an event with an invalid queue");
    return 1;
  }
  if (callbackVI) {
    DWarn("event callback VIs are not supported; the registration is not made");
    return 0;
  }
  SlotKey key;
  if (!KeyFor(source, heap, control, &key)) return 1;
  RegLock r;
  int32 slot = 0;
  if (!key.common) {
    slot = FindSlot(key.heap, key.control);
    if (!slot) slot = ClaimSlot(key.heap, key.control, ref);
  }
  // Bound only after ClaimSlot, which may have moved the vector. The registration lock keeps the
  // slot in place from here on.
  EventSourceSlot &s = gOracle.slots[size_t(slot)];
  EventRegistration *reg = FindRegistration(s, source, type, level);
  if (!reg) {
    s.regs.push_back(EventRegistration{source, type, level, {}});
    reg = &s.regs.back();
  }
  for (const RegisteredHandler &h : reg->handlers) {
    // Registering the same handler again succeeds without change: the first entry keeps its
    // reference and its panel-lock setting.
    if (SameHandler(h, source, queueId, ref)) return 0;
  }
  reg->handlers.push_back(RegisteredHandler{queueId, ref, panelLock});
  return 0;
}

int32 EventOracle::UnregisterEvent(int32 queueId, int32 source, uInt32 type, int32 level, ObjHeap heap,
                                   int32 control, int32 ref) {
  if (queueId < 0 || queueId >= QueueCount()) {
    DWarn("Unregistering an event with an invalid queue");
    return 1;
  }
  SlotKey key;
  if (!KeyFor(source, heap, control, &key)) return 1;
  RegLock r;
  const int32 slot = key.common ? 0 : FindSlot(key.heap, key.control);
  // An object without a slot gives 1, whereas a slot that lacks this particular registration still
  // gives 0.
  if (!key.common && !slot) return 1;
  EventSourceSlot &s = gOracle.slots[size_t(slot)];
  for (auto it = s.regs.begin(); it != s.regs.end(); ++it) {
    if (it->source != source || it->type != type || it->level != level) continue;
    std::erase_if(it->handlers, [&](const RegisteredHandler &h) { return SameHandler(h, source, queueId, ref); });
    // Erasing invalidates the iterator, so the loop must end right after it. Registrations are
    // unique per source, type and level, so there is no second match to look for.
    if (it->handlers.empty()) s.regs.erase(it);
    break;
  }
  FreeSlotIfEmpty(s, size_t(slot));
  return 0;
}

int32 EventOracle::UnregisterVI(ObjHeap heap) {
  if (!heap) {
    DWarn("EventOracle::UnregisterVI called with NULL heap");
    return 1;
  }
  RegLock r;
  for (size_t i = 1; i < gOracle.slots.size(); ++i) {
    EventSourceSlot &s = gOracle.slots[i];
    if (s.heap != heap || s.regs.empty()) continue;
    s.regs.clear();
    FreeSlotIfEmpty(s, i);
  }
  return 0;
}

bool EventOracle::IsEventRegistered(int32 slot, int32 source, uInt32 type, int32 level, int32 ref) {
  const size_t index = size_t(slot & 0xFFFF);
  RegLock r;
  if (index >= gOracle.slots.size()) return false;
  EventRegistration *reg = FindRegistration(gOracle.slots[index], source, type, level);
  if (!reg) return false;
  // A reference of 0 asks whether anyone is registered at all; any other value needs a handler
  // with exactly that reference.
  if (ref == 0) return true;
  return std::any_of(reg->handlers.begin(), reg->handlers.end(),
                     [&](const RegisteredHandler &h) { return h.ref == ref; });
}

int32 EventOracle::PanelSlot(ObjHeap heap) {
  if (!heap) return 0;
  RegLock r;
  return FindSlot(heap, 0);
}

int32 EventOracle::ControlSlot(ObjHeap heap, int32 control) {
  if (!heap || !control) return 0;
  // Uses the same mapping as registration, so a lookup by the outer control finds the slot kept
  // under its inner control.
  control = InnerControl(heap, control);
  RegLock r;
  return FindSlot(heap, control);
}

// ---------------------------------------------------------------------
// Dispatch

int32 EventOracle::DispatchEvent(const EventRef &event, int32 slot, int32 afterQueue, int32) {
  AbstractEvent *e = event.get();
  if (!e) return 0;
  std::vector<Occurrence> fire;
  // The registration lock is released again before the observers are fired.
  const int32 took = DispatchLocked(event, slot, afterQueue, &fire);
  FireAll(fire);
  return took;
}

// ---------------------------------------------------------------------
// Consumers

void EventOracle::PeekQueue(int32 queueId, uInt32 *type, int32 *source, int32 *level, uInt32 *time, int32 *ref) {
  // These defaults are reported for an unknown or empty queue: type, source and time 0, level 1
  // and reference -1. Any output pointer may be null.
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
  // Counts the caller as a handler in the same hold of the lock that reads the event. While the
  // count is above zero, Flush and Reset leave the first event in place, which keeps the returned
  // record valid. Each successful call has to be matched by a DoneProcessingEvent.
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
      // The queue was flushed or destroyed while the event was being handled, so the event is
      // finished without being offered to other queues.
      if (q->events.front().releaseAfterDone) finishOnly = true;
      // This reference of its own keeps the event alive once the lock is dropped. Forwarding takes
      // the registration lock, which ranks below the queue lock and so cannot be taken while that
      // is held.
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

// ---------------------------------------------------------------------
// Dynamic registration runs

void EventOracle::BeginDynamicRegistration(void) {
  // Runs are not counted: a second Begin on the same thread does nothing, and a single End or
  // Suspend releases the lock. The owner flag is per thread, so the thread that began the run must
  // also end it.
  if (tDynamicOwner) return;
  LockRanked(gOracle.regLock, kRankRegistration);
  tDynamicOwner = true;
}

void EventOracle::SuspendDynamicRegistration(void) {
  if (!tDynamicOwner) return;
  tDynamicOwner = false;
  UnlockRanked(gOracle.regLock, kRankRegistration);
}

void EventOracle::ResumeDynamicRegistration(void) { BeginDynamicRegistration(); }

void EventOracle::EndDynamicRegistration(void) { SuspendDynamicRegistration(); }

// ---------------------------------------------------------------------
// Panel locks

void EventOracle::LockPanelForEvent(ObjHeap heap) {
  VI *vi = heap ? ObjHeapOwnerVI(heap) : nullptr;
  if (vi) vi->eventLocks.fetch_add(1);
}

void EventOracle::UnlockPanelForEvent(ObjHeap heap, int32 quiet) {
  VI *vi = heap ? ObjHeapOwnerVI(heap) : nullptr;
  if (!vi) return;
  int32 count = vi->eventLocks.load();
  // A failed exchange reloads count and tries again. The loop stops at 0, so an unlock that
  // arrives after ClearPanelLocks cannot push the counter below zero. The counter is atomic and is
  // changed here without any oracle lock.
  while (count > 0 && !vi->eventLocks.compare_exchange_weak(count, count - 1)) {
  }
  // count is the value before the decrement, so 1 means the last lock has just gone. With two
  // locks, the first unlock (2 to 1) posts nothing; the second (1 to 0) posts the event that
  // resumes input, unless quiet is set or the window is closed.
  if (count != 1 || quiet || !vi->panelWindow) return;
  WEventRec event{};
  event.kind = kEvtUnlockPanelInput;
  event.window = vi->panelWindow;
  if (WPostEvent(&event, 0, kLevelAnyDepth) != kErrNone) DWarn("panel input could not be resumed");
}

void ClearPanelLocks(VI *vi) {
  if (!vi) return;
  ThMutexLock l(gOracle.remoteLock);
  vi->eventLocks.store(0);
}

int32 PanelEventLocks(const VI *vi) { return vi ? vi->eventLocks.load() : 0; }
