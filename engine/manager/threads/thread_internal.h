// Private declarations of the thread layer: the records behind the opaque
// types of zr/thread.h and the helpers the thread files share.
#pragma once

#include <mutex>

#include "platform/threads/os_event.h"
#include "platform/threads/os_thread.h"
#include "zr/thread.h"

// The records behind the opaque types of zr/thread.h, shared by the files
// of the thread layer and by nothing else.
constexpr uInt32 kThThreadTag = FourCharTag("Thrd");
constexpr uInt32 kThMutexTag = FourCharTag("Mutx");
constexpr uInt32 kThEventTag = FourCharTag("Evnt");

// Exit code of a thread that is still running.
constexpr int32 kThStillActive = 259;

// Thread event: the lock bit (bit 0 of lock) is the event's real state; the
// OS event only wakes waiters, and only when waiters says someone sleeps.
struct ThEvent {
  uInt32 tag;
  int16 lock;
  int32 waiters;
  platform::OsEvent *os;
};

// Lock: count -1 when free, 0 when owned, above 0 when threads wait.
// Compiled code may take and release these locks by their words, so the
// layout is fixed.
struct ThMutex {
  int32 count;
  ThEvent *event;
  uInt32 tag;
};
static_assert(offsetof(ThMutex, count) == 0);
static_assert(offsetof(ThMutex, event) == 4);
static_assert(offsetof(ThMutex, tag) == 8);

// A mutex made in storage its owner keeps, for a lock that must lie on
// the same cache line as the data it guards: ThMutexCreate and
// ThMutexDestroy without the allocation. InitAt answers 0 or the event's
// error (the mutex is then unusable); FinishAt answers false, with a
// warning, for storage that holds no live mutex.
[[nodiscard]] MgErr ThMutexInitAt(ThMutex *m);
bool ThMutexFinishAt(ThMutex *m);

// ThMutexAcquire and ThMutexRelease, inline for the engine's own hot paths
// (the memory zones). The thread that moves the count from -1 owns the
// lock; a release that leaves it at 0 or more hands it to one waiter.
inline void ThMutexAcquireInline(ThMutex *m) {
  if (m && __atomic_fetch_add(&m->count, 1, __ATOMIC_SEQ_CST) != -1) ThEventWait(m->event);
}
inline void ThMutexReleaseInline(ThMutex *m) {
  if (m && __atomic_sub_fetch(&m->count, 1, __ATOMIC_SEQ_CST) >= 0) ThEventSignal(m->event);
}

// Timed event of timer threads, made in place in a DS pointer block.
struct ThTmoEvent {
  uInt32 tag;
  uInt32 wakeTime;  // MilliSecs units, 0 = none
  uInt32 sleepTarget;  // the time the waiter last went to sleep for, 0 = none (no time, or no waiter yet)
  std::mutex section;
  platform::OsEvent *os;
};

// Thread record. kind 0: created by the engine, 1: adopted OS thread.
struct ThThread {
  uInt32 tag;
  platform::OsThreadHandle handle;
  int32 index;
  uintptr_t user1;
  uintptr_t user2;
  int32 kind;
  uInt32 osThreadId;  // kernel thread id, 0 until known (interlocked)
  ThThreadProc procedure;
  void *argument;
  // What this platform adds: whether the handle may be joined (engine
  // threads only), the exit code (kThStillActive while running), the nice
  // value a priority change asked for before the thread knew its id, and
  // the hand-over of the record's memory between a destroyer that could
  // not wait for the thread and the thread itself (kThLife* bits). The
  // last three are read and written with interlocked operations only.
  bool joinable;
  int32 exitCode;
  int32 pendingNice;
  int32 life;
};

// ThThread::pendingNice when no priority change is pending.
constexpr int32 kThNoPendingNice = 0x7FFFFFFF;
// ThThread::life bits.
constexpr int32 kThLifeFinished = 1;  // the thread's procedure returned
constexpr int32 kThLifeOrphaned = 2;  // the destroyer left the record to the thread

// What the files of the thread layer share beyond zr/thread.h, and the
// seams its tests use.

// The creation lock "gCreateThread": guards the thread table and priority
// changes. NULL before ThInit.
ThMutex *ThCreationLock(void);

// How long ThThreadDestroy waits for an engine thread to end before it
// leaves it running (10000 ms); tests shorten it. Returns the old value.
int32 ThSetThreadEndWait(int32 ms);

// The stack size of engine threads made from now on (1 MB); tests that
// fill the whole table shrink it, as 2048 stacks of 1 MB do not fit beside
// a sanitizer in a 32-bit address space. Returns the old value.
size_t ThSetThreadStackSize(size_t bytes);

// Kernel thread id of the caller.
uInt32 ThCurrentOsThreadId(void);

// The operating-system entry of engine threads: runs the record's procedure
// and returns its result as the exit code.
int32 ThThreadStart(ThThread *t);

// Priority table: defaults, configuration keys, sorting (ThInit calls it).
constexpr int32 kThPriorityLevels = 5;
void ThPriorityInit(void);
// Reads the five values into table: defaults, each replaced by its key
// when read gives 0, then sorted ascending. ThPriorityInit passes a reader
// over the configuration file.
typedef MgErr (*ThPriorityReader)(const char *key, int32 *value);
void ThReadPriorityTable(int32 table[kThPriorityLevels], ThPriorityReader read);
// The table in force (a copy).
void ThGetPriorityTable(int32 table[kThPriorityLevels]);
// The nice value that stands for an operating-system priority of the
// table (higher priority, lower nice).
int32 ThNiceForPriority(int32 priority);
// Called by a starting thread once its kernel id is known: applies a
// priority that was set before. Caller holds the creation lock.
void ThApplyPendingPriority(ThThread *t);

// Whether the processor has the 8-byte compare-exchange (the "586" flag).
bool ThHasCompareExchange8(void);
