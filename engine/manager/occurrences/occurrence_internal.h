// What the files of the occurrence manager share beyond zr/occurrences.h,
// and the seams the countdown manager and the tests use.
//
// Records and lists. An occurrence record holds its generation, the head
// of the list of handlers bound to it and its node in the timed list. A
// handler record holds three nodes: one in its occurrence's handler list,
// one in a pending list and one in the time-out list. Lists link nodes,
// and every node carries its handler's (or occurrence's) own cookie, so a
// list walk finds the record through the jar and notices a record that is
// gone. Locks, taken in this order when nested: the timer lock (timed
// list), the occurrence lock (records, handler and pending lists, thread
// map, wakers), the time-out lock (time-out list). No callback ever runs
// with one of them held.
#pragma once

#include "zr/cookie_jar.h"
#include "zr/occurrences.h"
#include "zr/thread.h"

struct OccNode {
  uInt32 cookie;
  uInt32 time;  // fire time or deadline (MilliSecs); 0 = not on the timed list
  OccNode *next;
};

struct OccRecord {
  int32 generation;
  OccNode *handlers;
  OccNode timed;
};

// Handler flag bits.
enum : uInt32 {
  kHdlrOnTimeoutList = 1,
  kHdlrTimedOut = 2,
  kHdlrMissedFiring = 4,
  kHdlrCounting = 8,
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
  OccNode occNode;
  OccNode pendingNode;
  OccNode timeoutNode;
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

struct OccWaker {
  OccurWakerProc proc;
  void *argument;
};

constexpr int32 kOccLists = kThMaxThreads + 1;

struct OccManager {
  ThMutex *occMutex;
  ThMutex *timerMutex;
  ThMutex *timeoutMutex;
  CookieJar occJar;
  CookieJar hdlrJar;
  OccNode *pending[kOccLists];
  OccWaker wakers[kOccLists];
  int32 threadMap[kThMaxThreads];
  OccNode *timedList;
  OccNode *timeoutList;
  OccQueue *queue;
  // The timer record.
  ThThread *timerThread;
  ThTmoEvent *timerEvent;
  int32 timerStop;
  int32 timerRunning;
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

// Occurrence lock held.
[[nodiscard]] MgErr OccFireOccurrence(Occurrence occ, bool fromTimeout);
[[nodiscard]] MgErr OccFireHdlr(OccurHdlr h, bool fromTimeout);
void OccTakeOffTimeoutList(OccHdlrRecord *r);  // takes the time-out lock
void OccRemovePending(OccHdlrRecord *r);
int32 OccCallerList(void);

// Calls a handler's callback; a NULL one is reported and skipped.
void OccRunCallback(OccurHdlr h, OccurHdlrProc callback, void *argument);
// The same for the runs that arming asks for at once. They do not nest:
// one asked for inside such a callback runs on the same thread right after
// that callback returns, so a handler that keeps re-arming itself loops
// instead of recursing.
void OccRunArmingCallback(OccurHdlr h, OccurHdlrProc callback, void *argument);

// Fires what the lock-free queue holds.
void OccurDrainInterruptQueue(void);
bool OccQueuePending(void);

// Queues the handlers whose time-out has come (as timed out).
void OccurProcessTimeouts(void);

// Fires the due timed occurrences and times out the due handlers on the
// calling thread, then sets the timer thread's next wake time. False when
// another thread was firing timed occurrences (which then fires the due
// ones).
bool OccurTimerRearm(void);
[[nodiscard]] MgErr OccTimerStart(void);
// Stops the timer thread; false when it did not stop in time (it is left
// running and what it uses is not freed).
bool OccTimerStop(void);

