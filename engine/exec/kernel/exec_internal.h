// What the files of the execution kernel share: the system table, the
// global execution state built by InitExec and the helpers between them.
//
// Everything here is created by InitExec and freed by FinishExec; between
// the two only threads come and go. The tables are read without a lock
// once built; the maps' extra entries change under the extra-context
// mutex, each run queue's lists and waiting count under its own lock.
#pragma once

#include <vector>

#include "manager/threads/current_thread.h"
#include "zr/exec.h"
#include "zr/thread.h"

struct ESysEntry {
  int32 threads;  // -1 default count, 0 none
  int32 preqIndex;
  int32 firstCtx;
  int32 fallback;
  int32 groupBase;
  int32 priority;
};

// The built-in table and the system names.
extern const ESysEntry kESysDefaults[kESysStandard];
extern const char *const kESysNames[kESysStandard];

struct ExecState {
  ESysEntry systems[kESysStandard];  // working table: InitExec resolves the counts here
  int32 globalCount;                 // token 139 after reading (-1 per system)
  int32 defaultCount;
  bool countConfigured;
  bool configDiffers;

  PrEQ **preqs;  // standard PrEQs, then 128 extra slots
  int32 preqCount;
  ExecCtx **contexts;  // standard contexts (slot 0 the main thread's), then 128 extra slots
  int32 contextCount;
  int32 resolved[kESysSlots];
  PrEQ *preqMap[kESysSlots];
  ExecCtx *ctxMap[kESysSlots];
  int32 lookup[kESysPriorities][kESysGroups];

  ThMutex *extraLock;
  ThEvent *extraEvent;
  int32 freeHead;  // context-table index, 0 = none
  // Changed under extraLock with atomic operations; MaybeReleaseExtraEC
  // reads them without it.
  int32 extraInUse;
  int32 extraWaiting;
  bool adopted[kESysExtra];  // the context's thread record was made for it
  bool started[kESysExtra];  // a system of its own (StartNewExtraESystem), not yet stopped

  ThMutex *systemRights;
  ThMutex *startLock;  // one starter of threads at a time
  ThMutex *staggerLock;
  int32 staggerOffset;
  int32 staggerStep;
  bool up;
  bool multithreaded;
  bool hookInstalled;
  int32 tickEnabled;
  int32 yieldAll;
  int32 tickCounter;
  int32 uiRunsVICode;
  int32 uiCountdown;
  int32 uiReload;

  // Configuration read at InitExec.
  bool hardWaitVeryHigh;
  bool hardWaitTimeCritical;
  bool checkQElements;
  int32 comMultithreaded;  // token 225
  bool anxiousDealloc;     // token 65

  // The global data-space lock (LockDataSpaces): its nesting count, a
  // plain word of the main thread, and "gProfileMutex".
  int32 dsLockCount;
  ThMutex *profileLock;
};
extern ExecState gExec;

constexpr int32 kExtraFreeLimit = 120;
constexpr int32 kMainPriorityLists = 5;

// Index of an id in the maps (its low 16 bits).
inline int32 ESysSlot(int32 id) { return id & 0xFFFF; }
inline int32 ExtraId(int32 slot) { return int32(kESysExtraIdHigh << 16) | slot; }

// Plain words that other threads write without a lock (slice counters,
// flags of the tick): read and written as relaxed atomics.
inline int32 LoadWord(const int32 *word) { return __atomic_load_n(word, __ATOMIC_RELAXED); }
inline void StoreWord(int32 *word, int32 value) { __atomic_store_n(word, value, __ATOMIC_RELAXED); }

// The element of a data space at index i (1 root, 2 entry, 3 and up the
// element table), null when there is none; the queue a data space's
// elements run on when nothing else names one (run_queue_schedule.cpp).
QE *DSElementAt(UPtr ds, int32 i);
// Clears the reset mark (kind) of every element of the data space: root,
// entry and element table. The caller holds the data space's rights.
void ClearElementKinds(UPtr ds);
// On the main thread, while it waits for resets: the ends of runs queued
// for it (code 6) are handled now, since a reset that came after a run's
// last stage completes only there (vi_run_reset_request.cpp).
void ServeRunEnds(void);
PrEQ *DSDefaultQueue(UPtr ds);

// Run queues (run_queue_records.cpp), and the priority lists of one: a
// cleared record of lists lists, null without memory.
ExecQ *NewExecQ(uInt32 lists);
void DisposeExecQ(ExecQ *q);
[[nodiscard]] MgErr NewPrEQ(int32 system, const char *systemName, PrEQ **out);
void DisposePrEQ(PrEQ *preq);

// Thread counts and their configuration (exec_thread_counts.cpp): reads
// tokens 139 to 164 into the working table and resolves it.
void ReadThreadCounts(void);
// The fallback resolution and the lookup table (exec_systems.cpp).
void BuildSystemMaps(void);

// Contexts (exec_contexts.cpp).
[[nodiscard]] MgErr NewECtx(int32 index, PrEQ *preq, int32 id, int32 priority, ThEvent *event);
void DisposeECtx(ExecCtx *ctx);
// Binds the context to the thread record as its 'ECTX' user data.
void BindECtx(ThThread *thread, ExecCtx *ctx);
// Counts a change of the contexts' bindings: the context a thread found
// before is looked up again.
void CountCtxBinding(void);

// The context this thread found last, with its thread record and the
// bindings count of then: still this thread's while neither has changed.
// Entry-point calls ask for their context several times per call, so the
// answer while nothing changed is read inline (CurrentECtxInline) and only
// a change looks the binding up again (LookUpCurrentECtx).
struct FoundCtx {
  ThThread *thread;
  ExecCtx *ctx;
  uInt32 bindings;
};
extern constinit thread_local FoundCtx tFoundCtx;
// Every binding and unbinding of a context, and the start and end of the
// execution systems, counts here; never reset, so that a count kept from
// before a restart does not match.
extern uInt32 gCtxBindings;
// The thread record's context by its user data, kept as found: null when
// it has none.
ExecCtx *LookUpCurrentECtx(ThThread *thread, uInt32 bindings);
// GetCurrentECtx.
inline ExecCtx *CurrentECtxInline() {
  if (!gExec.up) return nullptr;  // no table to find a context in yet
  ThThread *thread = ThCurrentRecord();
  const uInt32 bindings = __atomic_load_n(&gCtxBindings, __ATOMIC_ACQUIRE);
  const FoundCtx &found = tFoundCtx;
  if (found.ctx && found.thread == thread && found.bindings == bindings) [[likely]]
    return found.ctx;
  return LookUpCurrentECtx(thread, bindings);
}
// Whether a release of an entry point gives the thread's borrowed context
// back: only when threads wait for one or the extra contexts are crowded.
// Read without the lock (the counts change under it; a count read just
// before it changes is as good as one read just after).
inline bool ExtraContextsWanted() {
  return LoadWord(&gExec.extraWaiting) > 0 || LoadWord(&gExec.extraInUse) >= kExtraFreeLimit;
}

// The element a dispatch loop runs while its clump runs (run_queues.cpp).
// An enqueue of that very element on that queue wakes no thread: it notes
// the wake-up as owed instead, and the loop either takes the element at
// its next dequeue or pays the wake-up (WakeForEnqueued). Enter returns
// the record of an outer loop of the same thread, which Leave puts back;
// Leave answers whether a wake-up is owed.
struct RunningElement {
  PrEQ *preq;
  QE *qe;
  bool wakeOwed;
};
RunningElement EnterRunningElement(PrEQ *preq, QE *qe);
bool LeaveRunningElement(const RunningElement &outer);
// What an enqueue does for threads waiting on the queue: the queue's wake
// hook, and one of its threads woken.
void WakeForEnqueued(PrEQ *preq);

// The waker that occurrences call for a system's first thread.
void WakePrEQWaker(void *preq);
void WakeMainLoopWaker(void *);

// Threads (exec_threads.cpp): asks a context's thread to leave its loop
// (clears its running and slice words, wakes it), waits until it has
// (ends and forgets the thread), or both; the apartment a thread enters
// and leaves.
void AskContextThreadToStop(ExecCtx *ctx);
void WaitForContextThread(ExecCtx *ctx);
void StopContextThread(ExecCtx *ctx);
bool ExecEnterApartment(ExecCtx *ctx);
void ExecLeaveApartment(ExecCtx *ctx);

// The engine locks of entry records, units and run queues. No path holds
// two of them at once (run-queue insertions come after the other lock is
// released); debug builds check this on every acquire.
void ExecLockAcquire(ThMutex *m);
void ExecLockRelease(ThMutex *m);
class ExecLockHold {
 public:
  explicit ExecLockHold(ThMutex *m) : m_(m) { ExecLockAcquire(m_); }
  ~ExecLockHold() { ExecLockRelease(m_); }
  ExecLockHold(const ExecLockHold &) = delete;
  ExecLockHold &operator=(const ExecLockHold &) = delete;

 private:
  ThMutex *m_;
};
// Debug builds: how many of these locks the calling thread holds.
int32 ExecLocksHeld(void);

// The data spaces on the reset list, in the order they were added
// (vi_run_reset.cpp).
std::vector<UPtr> ResetListDataSpaces(void);

// The stages of NormalVIRunProc: of the root element (vi_run_root_stages)
// and of the entry element's subVI call (vi_run_call_stages); and clearing
// the changed bytes of the data space's changed list, which both do.
uintptr_t RunRootStage(UPtr ds, QE *qe);
uintptr_t RunCallStage(UPtr ds, QE *qe);
void ClearChangedBytes(UPtr ds);

// Whether the element a context waits for (ExecCtx::awaited) is done. A
// root element keeps its state byte 0 through its whole run, so its run is
// over only when its data space's run state is back to 0; any other
// element is done when its state byte is 0.
inline bool AwaitedElementDone(const QE *awaited) {
  if (awaited->index == 1 && awaited->dataSpace)
    return __atomic_load_n(&DSField<uInt8>(awaited->dataSpace, ZR_DS_RUN_STATE), __ATOMIC_ACQUIRE) == 0;
  return awaited->state == 0;
}
