// What the files of the occurrence manager share beyond zr/occurrences.h,
// and the seams the countdown manager and the tests use.
//
// Records and lists. An occurrence record holds its generation, the head
// of the list of handlers bound to it and its place in the timed heap. A
// handler record holds two links, one in its occurrence's handler list and
// one in a pending list, and its place in the time-out heap. Handler
// and pending lists are doubly linked, so a handler leaves either in
// constant time; every link carries its handler's own cookie, so a list
// walk finds the record through the jar and notices a record that is gone.
// The timed heap keeps the occurrences set to fire at a time ordered by
// that time, the time-out heap the armed time-outs by deadline; each has
// room reserved for every live record that may be in it, so setting a
// time or arming a time-out never needs memory.
// Locks, taken in this order when nested: the timer lock (timed heap), the
// occurrence lock (records, handler and pending lists, thread map,
// wakers), the time-out lock (time-out heap). The time-out heap changes
// only with the occurrence lock held as well; the timer thread reads its
// head with the time-out lock alone. No callback ever runs with one of
// them held. Occur, the arming of a handler and the servicing of a list
// take the occurrence lock as the queue paths take theirs (QueuePathLock,
// trying before sleeping): a thread woken by a firing services its list
// while the firing thread arms its own wait.
#pragma once

#include "zr/cookie_jar.h"
#include "zr/occurrences.h"
#include "zr/thread.h"

// A link of a doubly linked list: an occurrence's handler list or a
// pending list. The first link's prev is NULL.
struct OccLink {
  uInt32 cookie;
  OccLink *next;
  OccLink *prev;
};

// The list operations; the lock that guards the list is held. The head is
// written atomically, since a pending list's head is looked at without the
// lock.
void OccLinkPushFront(OccLink **head, OccLink *node);
// Takes off and returns the first link; NULL when the list is empty.
OccLink *OccLinkPopFront(OccLink **head);
// The link must be on the list.
void OccLinkUnlink(OccLink **head, OccLink *node);
inline bool OccLinkIsOnList(OccLink *const *head, const OccLink *node) { return node->prev || *head == node; }
inline bool OccLinkIsClean(const OccLink &node, uInt32 cookie) {
  return node.cookie == cookie && !node.next && !node.prev;
}

// A record's place in a deadline heap.
struct OccHeapSlot {
  uInt32 cookie;   // the record's own, for whoever takes it off the heap
  int32 position;  // in the heap, from 1; 0 = not in it
};

struct OccRecord {
  int32 generation;
  OccLink *handlers;
  OccHeapSlot timed;  // in the timed heap while set to fire at a time
};

// Handler flag bits.
enum : uInt32 {
  kHdlrTimedOut = 1,
  kHdlrMissedFiring = 2,
  kHdlrCounting = 4,
};

struct OccHdlrRecord {
  int32 armed;
  int32 queued;
  Occurrence occurrence;
  int32 generationSeen;
  OccurHdlrProc callback;
  void *argument;
  uInt32 flags;  // changed with interlocked operations only
  int32 threadList;
  OccLink occLink;
  OccLink pendingLink;
  OccHeapSlot timeout;  // in the time-out heap while a time-out is armed
  bool anyThread;  // made for the firing thread: its list stays 2048
};

// The lock-free firing queue: a 16-byte header, then 1023 entries of 8
// bytes {i16 in-use word (bit 0), 2 bytes, i32 cookie}, each changed as one
// 64-bit word by compare-and-swap. filled counts published entries plus
// producers that are about to publish, so it is above 0 whenever an entry
// waits.
constexpr int32 kOccQueueEntries = 1023;
struct OccQueue {
  int32 filled;
  int32 *countdown;  // check counter of the countdown manager, or NULL
  int32 reserved[2];
  // 8-aligned (offset 16 in an 8-aligned block) for the 8-byte
  // compare-and-swap on each entry.
  alignas(8) uInt64 entries[kOccQueueEntries];
};

// An entry of a deadline heap: a record due at a time (MilliSecs). Of the
// entries due at the same time, the one with the lower order comes first.
struct OccDeadline {
  uInt32 deadline;
  int64 order;
  OccHeapSlot *slot;
};

// A binary min-heap of deadlines, earliest first (compared with
// MillisecCmp, so the order holds across the wrap of the millisecond
// clock), at positions 1..count of entries; each move inside it updates
// the slot of the entry's record. It has room for `reserved` entries: each
// record that may enter it reserves one when it is made.
struct OccDeadlineHeap {
  OccDeadline *entries;  // capacity + 1 entries; entry 0 is unused
  int32 count;
  int32 capacity;
  int32 reserved;
  int64 lastOrder;  // the last order handed out by OccHeapNextOrder
};

// The heap operations; the lock that guards the heap is held. Putting a
// record in, moving it and taking it out cost O(log n). Reserving room
// fails only without memory; each reservation is released when its record
// goes.
[[nodiscard]] MgErr OccHeapReserve(OccDeadlineHeap *heap);
void OccHeapRelease(OccDeadlineHeap *heap);
// Puts the slot's record in at the deadline with the order, or moves it
// there when it is in already.
void OccHeapSet(OccDeadlineHeap *heap, OccHeapSlot *slot, uInt32 deadline, int64 order);
// Takes the slot's record out, if it is in.
void OccHeapRemove(OccDeadlineHeap *heap, OccHeapSlot *slot);
void OccHeapFree(OccDeadlineHeap *heap);
// Increasing numbers, from 1, for orders.
inline int64 OccHeapNextOrder(OccDeadlineHeap *heap) { return ++heap->lastOrder; }
inline const OccDeadline *OccHeapFirst(const OccDeadlineHeap &heap) {
  return heap.count ? &heap.entries[1] : nullptr;
}
inline const OccDeadline &OccHeapEntry(const OccDeadlineHeap &heap, const OccHeapSlot &slot) {
  return heap.entries[slot.position];
}
// Whether a comes before b: the earlier deadline, or the lower order.
bool OccDeadlineBefore(const OccDeadline &a, const OccDeadline &b);

// Calls visit(entry) for every entry that comes before `bound`, in no
// particular order, until visit returns false. The heap's order spares
// the walk every entry below one that does not come before `bound`, so it
// costs about as many steps as there are entries before it.
template <typename Visit>
bool OccHeapVisitBefore(const OccDeadlineHeap &heap, const OccDeadline &bound, Visit &&visit, int32 position = 1) {
  if (position > heap.count || !OccDeadlineBefore(heap.entries[position], bound)) return true;
  return visit(heap.entries[position]) && OccHeapVisitBefore(heap, bound, visit, 2 * position) &&
         OccHeapVisitBefore(heap, bound, visit, 2 * position + 1);
}

struct OccWaker {
  OccurWakerProc proc;
  void *argument;
};

constexpr int32 kOccLists = kThMaxThreads + 1;

// The wakers that a firing owes, taken while the occurrence lock is held
// and called once it is released: a thread woken while the firing still
// held the lock would find it taken by the first thing it does, servicing
// its list, and sleep on it once more. Declared before the hold of the
// occurrence lock, so that it wakes after the lock's release. Each list is
// woken once; past kMost lists a waker is called at once, under the lock.
class OccWakes {
 public:
  OccWakes() = default;
  ~OccWakes();
  OccWakes(const OccWakes &) = delete;
  OccWakes &operator=(const OccWakes &) = delete;

  // Occurrence lock held: a handler was queued on the list.
  void Add(int32 list);

 private:
  static constexpr int32 kMost = 8;
  int32 lists_[kMost];
  OccWaker wakers_[kMost];
  int32 count_ = 0;
};

struct OccTimerRun;

struct OccManager {
  ThMutex *occMutex;
  ThMutex *timerMutex;
  ThMutex *timeoutMutex;
  CookieJar occJar;
  CookieJar hdlrJar;
  OccLink *pending[kOccLists];
  OccWaker wakers[kOccLists];
  // Calls of each list's waker taken under the lock and not yet finished;
  // a change of the waker waits until its list has none.
  int32 wakerCalls[kOccLists];
  int32 threadMap[kThMaxThreads];
  OccDeadlineHeap timed;
  OccDeadlineHeap timeouts;
  OccQueue *queue;
  // The timer record: the thread, the event it sleeps on, and what it
  // shares with its stop (null while no thread runs).
  ThThread *timerThread;
  ThTmoEvent *timerEvent;
  OccTimerRun *timerRun;
  bool hardWaitVeryHigh;
  bool hardWaitTimeCritical;
  int32 up;
};
extern OccManager gOcc;

// Look-ups; the caller holds a lock that the disposal of the record takes
// (the occurrence lock; for occurrences the timer lock also does).
OccRecord *OccFind(Occurrence occ);
OccHdlrRecord *OccFindHdlr(OccurHdlr h);

// The generation after g: +1, skipping 2.
inline int32 OccNextGeneration(int32 g) {
  const int32 n = int32(uInt32(g) + 1);
  return n == 2 ? 3 : n;
}

inline void OccSetFlag(OccHdlrRecord *r, uInt32 bit) { __atomic_fetch_or(&r->flags, bit, __ATOMIC_SEQ_CST); }
inline void OccClearFlag(OccHdlrRecord *r, uInt32 bit) { __atomic_fetch_and(&r->flags, ~bit, __ATOMIC_SEQ_CST); }
inline bool OccHasFlag(const OccHdlrRecord *r, uInt32 bit) {
  return (__atomic_load_n(&r->flags, __ATOMIC_SEQ_CST) & bit) != 0;
}

// Occurrence lock held; the lists that handlers were queued on go into
// wakes.
[[nodiscard]] MgErr OccFireOccurrence(Occurrence occ, bool fromTimeout, OccWakes &wakes);
[[nodiscard]] MgErr OccFireHdlr(OccurHdlr h, bool fromTimeout, OccWakes &wakes);
void OccRemovePending(OccHdlrRecord *r);
int32 OccCallerList(void);

// The time-out heap. The occurrence lock is held; each of these takes the
// time-out lock.
[[nodiscard]] MgErr OccReserveTimeout(void);
void OccReleaseTimeout(void);
// Arms the handler's time-out at the deadline, replacing one it had.
// Returns whether it is now the earliest (a time-out with the same
// deadline armed before it stays ahead of it).
bool OccArmTimeout(OccHdlrRecord *r, uInt32 deadline);
// Takes off the handler's time-out, if it has one.
void OccDropTimeout(OccHdlrRecord *r);
// Time-out lock held: the earliest deadline, or 0 when none is armed.
uInt32 OccEarliestTimeout(void);

// Calls a handler's callback; a NULL one is reported and skipped.
void OccRunCallback(OccurHdlr h, OccurHdlrProc callback, void *argument);
// The same for the runs that arming asks for at once. They do not nest:
// one asked for inside such a callback runs on the same thread right after
// that callback returns, so a handler that keeps re-arming itself loops
// instead of recursing.
void OccRunArmingCallback(OccurHdlr h, OccurHdlrProc callback, void *argument);

// Fires what the lock-free queue holds.
void OccurDrainInterruptQueue(void);
// Whether the lock-free queue holds firings.
inline bool OccQueuePending(void) {
  OccQueue *q = __atomic_load_n(&gOcc.queue, __ATOMIC_ACQUIRE);
  return q && __atomic_load_n(&q->filled, __ATOMIC_SEQ_CST) > 0;
}
// OccurPendingFor without a call: whether the list has handlers waiting
// or the lock-free queue firings. The dispatch loop looks after every
// clump it runs, and services the list only when there is something.
inline bool OccPendingPeek(int32 list) {
  if (list < 0 || list >= kOccLists || !__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return false;
  return __atomic_load_n(&gOcc.pending[list], __ATOMIC_ACQUIRE) != nullptr || OccQueuePending();
}

// Queues the handlers whose time-out has come (as timed out), earliest
// deadline first.
void OccurProcessTimeouts(void);

// Fires the due timed occurrences and times out the due handlers on the
// calling thread, then sets the timer thread's next wake time. False when
// another thread was firing timed occurrences (which then fires the due
// ones).
bool OccurTimerRearm(void);
[[nodiscard]] MgErr OccTimerStart(void);
// Tells the timer thread to end without waiting for it; it fires nothing
// more once it has seen the request.
void OccTimerAskToStop(void);
// Stops the timer thread and waits for its end; false when it did not end
// within the stop's wait (it is left running, to end on its own once its
// callback returns, and what it uses is not freed).
bool OccTimerStop(void);

