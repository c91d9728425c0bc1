// What the event oracle's files share: the queue object, the registration
// slots, the one oracle object, the locks with their order check and the
// helpers several files call.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "zr/event_oracle.h"
#include "zr/thread.h"

namespace evo {

// Ranks of the oracle's locks; a thread takes them in rising rank only.
enum LockRank : int32 { kRankRegistration = 1, kRankQueueTable = 2, kRankQueue = 3 };

// Acquire and release a ranked lock. Debug builds report a lock taken
// while one of the same or a higher rank is held by the thread.
void LockRanked(ThMutex *m, LockRank rank);
void UnlockRanked(ThMutex *m, LockRank rank);
// The ranks the calling thread holds (a bit per rank), 0 in release builds.
int32 RanksHeld(void);

struct QueuedEvent {
  int32 ref;          // the registration's reference
  EventRef event;
  int32 panelLock;    // unlock the panel when the event is finished
  int32 releaseAfterDone;
};

// One queue; its address never changes while the oracle is up.
struct EventQueueObject {
  ThMutex *lock = nullptr;
  int32 handlers = 0;
  std::deque<QueuedEvent> events;
  std::vector<Occurrence> observers;
  int32 state = kEvQueueInUse;
  int32 creationWord = 0;
  ThMutex *callbackLock = nullptr;
  int32 callbackDepth = 0;
};

struct RegisteredHandler {
  int32 queueId;
  int32 ref;
  int32 panelLock;
  uInt32 callbackVI = 0;  // a prepared callback VI runs for each event
  int32 userParam = 0;    // the callback's first word, handed to the VI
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

struct Oracle {
  std::vector<std::unique_ptr<EventQueueObject>> queues;
  ThMutex *tableLock = nullptr;
  std::vector<EventSourceSlot> slots;
  ThMutex *regLock = nullptr;
  ThMutex *remoteLock = nullptr;  // panel-lock clearing, remote registrations recorded with a connection
  std::atomic<int32> filterSequence{0};
  // Application Exit events queued and not yet finished: the quit goes on
  // when the last one is.
  std::atomic<int32> pendingAppExit{0};
  // The registrations of slot 0 (events without a panel object), written
  // under the registration lock whenever they change and read without it:
  // a sender asking whether anyone wants its event, on every notification
  // or user event sent, then takes no lock while nobody does.
  std::atomic<int32> commonRegistrations{0};
};

extern Oracle gOracle;
// The thread that owns the registration lock for a run of dynamic
// registrations does not take it again.
extern thread_local bool tDynamicOwner;

// ---- locks

// The registration lock, unless the thread owns it for a dynamic run.
class RegLock {
 public:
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

// ---- queues (event_oracle_queues.cpp)

// The queue of an id; the caller holds the table lock.
EventQueueObject *QueueAt(int32 id);
// The queue of an id under the table lock, null past the table.
EventQueueObject *LookUpQueue(int32 id);
std::unique_ptr<EventQueueObject> NewQueueObject(void);
void DeleteQueueObject(std::unique_ptr<EventQueueObject> &q);
void FireAll(const std::vector<Occurrence> &occs);
// Appends the event; adds the observers to fire once no oracle lock is
// held.
void QueueRefEvent(EventQueueObject *q, const EventRef &event, int32 ref, int32 lockFlag,
                   std::vector<Occurrence> *fire);
// Unlocks the panels of finished or flushed events that locked them: now,
// or through a procedure posted to the main thread.
void UnlockPanels(const std::vector<QueuedEvent> &gone, int32 now, int32 quiet);
// Removes the events of the heap (all for null). A first event held by a
// handler stays, marked to go when the handler is done. Returns what was
// removed; the caller releases it outside the queue lock.
std::vector<QueuedEvent> Flush(EventQueueObject *q, ObjHeap heap);
// Forgets the observers; a queue without handler is emptied and freed.
std::vector<QueuedEvent> Reset(EventQueueObject *q);
void FlushAndReset(EventQueueObject *q);
// One handler finished the first event: the last one removes it. The
// handler count left.
int32 DecrementHandlers(EventQueueObject *q, int32 unlockNow, int32 arg);
// Clears the cell and puts its element back on its run queue.
void ResumeWaitingElement(QE **cell);

// ---- registrations (event_oracle_registrations.cpp)

// The slot of (heap, control) from 1 up, 0 when it has none; under the
// registration lock.
int32 FindSlot(ObjHeap heap, int32 control);
EventRegistration *FindRegistration(EventSourceSlot &s, int32 source, uInt32 type, int32 level);
// Removes every registration of the queue; under the registration lock.
void RemoveQueueRegistrations(int32 queueId);
// Publishes the count of slot 0's registrations (commonRegistrations);
// under the registration lock, after every change of them.
void CountCommonRegistrations();

// ---- dispatch (event_oracle_dispatch.cpp)

// Whether the event goes to one queue at a time.
bool IsFilter(AbstractEvent *e);
// The slot a filter event continues from.
int32 SlotOfEvent(AbstractEvent *e);

}  // namespace evo

namespace evo {
// The control whose slot holds the registrations of control: the inner
// control of a class-100 control, else control itself.
int32 InnerControl(ObjHeap heap, int32 control);
}  // namespace evo

namespace evo {
// A counted copy of the queue's first event; empty for an empty queue.
EventRef FrontEventOf(int32 queueId);
// Lowers the handler count of the queue's first event (see
// DecrementHandlers); 0 for an unknown queue.
int32 DecrementQueueHandlers(int32 queueId, int32 unlockNow, int32 arg);
}  // namespace evo
