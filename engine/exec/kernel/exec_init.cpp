// Start-up and shutdown of execution: InitExec builds every run queue,
// context and map once (threads come later, on demand); FinishExec stops
// the threads and frees it all.
//
// Context table: slot 0 the main thread's (user-interface system), then
// the threads of systems 1 to 25 in system order, then one per extra
// system, chained into the free chain. Run-queue table: one per system
// with threads in system order, then one per extra system.
#include <cstdio>
#include <cstring>

#include "exec/kernel/exec_internal.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/devices.h"
#include "zr/events.h"
#include "zr/ext_func.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/ui_proc_post.h"
#include "zr/update_queue.h"
#include "zr/vi_run.h"

// The one shared state of execution. InitExec clears and fills it, NewECtx enters contexts into
// its table, and FinishExec uses its null pointers to tell what was built, so a new resource must
// be null until it exists.
ExecState gExec;

namespace {
constexpr int32 kComToken = 225;
constexpr int32 kAnxiousDeallocToken = 65;
constexpr int32 kDefaultStaggerStep = 64;

bool ConfigBool(const char *key, bool byDefault) {
  Bool32 v = byDefault;
  (void)CfgGetDefaultC(kCfgBool, key, &v);  // missing or bad: the default
  return v != 0;
}

void ReadSettings() {
  gExec.hardWaitVeryHigh = ConfigBool("HardWaitVeryHigh", false);
  // The setting for very high priority includes the time-critical one; when it is on, the second
  // key is not looked up.
  gExec.hardWaitTimeCritical = gExec.hardWaitVeryHigh || ConfigBool("HardWaitTimeCritical", false);
  gExec.checkQElements = ConfigBool("checkQElements", false);
  gExec.staggerStep = kDefaultStaggerStep;
  (void)CfgGetDefaultC(kCfgInt, "execThreadStackOffsetIncr", &gExec.staggerStep);
  // A negative step falls back to 64, whereas 0 is accepted as configured.
  if (gExec.staggerStep < 0) gExec.staggerStep = kDefaultStaggerStep;
  Bool32 multithreaded = 0;
  (void)CfgGetDefault(kCfgBool, GetConfigTokenName(kComToken), &multithreaded);
  gExec.comMultithreaded = multithreaded != 0;
  Bool32 anxious = 0;
  (void)CfgGetDefault(kCfgBool, GetConfigTokenName(kAnxiousDeallocToken), &anxious);
  gExec.anxiousDealloc = anxious != 0;
  ReadExtFuncSettings();
  ReadPanelTransferSettings();
}

// The table comes back cleared. Shutdown after a partial build relies on this, since slots that
// were not reached must read as null.
template <typename T>
T **NewTable(int32 slots) {
  return reinterpret_cast<T **>(DSNewPClr(sizeof(T *) * size_t(slots)));
}

MgErr NewEvent(ThEvent **event) { return ThEventCreate(event, nullptr, 0); }

// Must run on the main thread, because it binds the calling thread to slot 0. The queue table and
// the context table have to exist already.
MgErr MakeMainContext() {
  ThEvent *event = WGetWakeEvent();
  if (!event && NewEvent(&event) != kErrNone) return kErrMemFull;
  PrEQ *preq = gExec.preqs[0];
  if (const MgErr err = NewECtx(0, preq, 0, kThPriNormal, event)) {
    // The window system's wake event is borrowed and must survive; an event created here belongs
    // to this function until NewECtx succeeds. DisposeECtx makes the same distinction.
    if (event != WGetWakeEvent()) ThEventDestroy(event);
    return err;
  }
  ExecCtx *ctx = gExec.contexts[0];
  preq->threads = 1;
  preq->contexts = gExec.contexts;
  // The main thread is outside its loop: the first element wakes it.
  preq->waiting = 1;
  ThThread *main = ThThreadGetCurrent();
  ctx->thread = main;
  BindECtx(main, ctx);
  gExec.systems[0].preqIndex = 0;
  gExec.systems[0].firstCtx = 0;
  const int32 index = ThThreadGetIndex(main);
  ctx->threadIndex = index;
  (void)OccurAliasThread(index, index);
  (void)OccurSetThreadWaker(index, WakeMainLoopWaker, nullptr);
  return kErrNone;
}

MgErr MakeSystemContexts() {
  int32 slot = 1;
  for (int32 s = 1; s < kESysStandard; ++s) {
    ESysEntry &e = gExec.systems[s];
    if (e.threads <= 0) continue;
    PrEQ *preq = gExec.preqs[e.preqIndex];
    // The threads of a system occupy neighbouring slots, so its queue can point straight into the
    // context table. If system 1 has 2 threads and system 2 has 3, their first slots are 1 and 3,
    // and the next system starts at 6.
    e.firstCtx = slot;
    for (int32 i = 0; i < e.threads; ++i, ++slot) {
      ThEvent *event = nullptr;
      if (NewEvent(&event) != kErrNone) return kErrMemFull;
      if (const MgErr err = NewECtx(slot, preq, s, e.priority, event)) {
        ThEventDestroy(event);
        return err;
      }
    }
    preq->threads = e.threads;
    preq->contexts = gExec.contexts + e.firstCtx;
  }
  return kErrNone;
}

MgErr MakeExtraSystems() {
  if (ThMutexCreate(&gExec.extraLock, "extra contexts") || NewEvent(&gExec.extraEvent)) return kErrMemFull;
  for (int32 i = 0; i < kESysExtra; ++i) {
    const int32 id = ExtraId(kESysStandard + i);
    const int32 slot = gExec.contextCount + i;
    char name[32];
    snprintf(name, sizeof name, "extraESys%ld", long(kESysStandard + i));
    PrEQ *preq = nullptr;
    if (NewPrEQ(id, name, &preq) != kErrNone) return kErrMemFull;
    // Entered in the table at once, so that FinishExec finds the queue if a later step fails.
    gExec.preqs[gExec.preqCount + i] = preq;
    ThEvent *event = nullptr;
    if (NewEvent(&event) != kErrNone) return kErrMemFull;
    if (const MgErr err = NewECtx(slot, preq, id, kThPriTimeCritical, event)) {
      ThEventDestroy(event);
      return err;
    }
    preq->threads = 1;
    preq->contexts = gExec.contexts + slot;
    // The free chain links slot numbers, not pointers. 0 can mark its end because slot 0 belongs
    // to the main thread and is not an extra context.
    gExec.contexts[slot]->nextFree = i + 1 < kESysExtra ? slot + 1 : 0;
  }
  gExec.freeHead = gExec.contextCount;
  return kErrNone;
}

// Returns at the first failure without undoing anything; InitExec then calls FinishExec, which
// disposes of what exists. Thread counts are read first because the table sizes follow from them.
MgErr BuildExecution() {
  if (ThMutexCreate(&gExec.staggerLock, "stack stagger") || ThMutexCreate(&gExec.startLock, "thread start"))
    return kErrMemFull;
  ReadThreadCounts();
  gExec.preqCount = 1;
  gExec.contextCount = 1;
  for (int32 s = 1; s < kESysStandard; ++s) {
    if (gExec.systems[s].threads <= 0) continue;
    ++gExec.preqCount;
    // With 2 and 3 threads in two systems, this gives 1 + 2 + 3 = 6 contexts and 3 queues, the
    // main thread's included. Both tables get kESysExtra further slots behind these.
    gExec.contextCount += gExec.systems[s].threads;
  }
  gExec.multithreaded = true;
  if (ResetListCreate() != kErrNone) return kErrMemFull;
  if (ThMutexCreate(&gExec.systemRights, "gExecSystemRights") || ThMutexCreate(&gExec.profileLock, "gProfileMutex"))
    return kErrMemFull;
  // Held until this function returns, and so released before a failed build reaches FinishExec,
  // which acquires the same mutex.
  ThMutexLock rights(gExec.systemRights);
  gExec.preqs = NewTable<PrEQ>(gExec.preqCount + kESysExtra);
  if (!gExec.preqs) return kErrMemFull;
  // Without the tick the countdown is reloaded with 0, so the idle step checks for a window event
  // after each pass instead of waiting for a count to run out.
  if (ExecSetTickHook(1) != kErrNone) gExec.uiReload = 0;
  int32 made = 0;
  // System 0 was counted above without looking at its threads, but here it gets a queue only if
  // its thread count is positive. It must come first, since preqs[0] is used below as the main
  // thread's queue.
  for (int32 s = 0; s < kESysStandard; ++s) {
    if (gExec.systems[s].threads <= 0) continue;
    if (NewPrEQ(s, kESysNames[s], &gExec.preqs[made]) != kErrNone) return kErrMemFull;
    gExec.systems[s].preqIndex = made++;
  }
  if (made != gExec.preqCount) DWarn("Inconsistent Execution initializaton");
  gExec.preqs[0]->wakeHook = WWakeMainLoop;
  gExec.contexts = NewTable<ExecCtx>(gExec.contextCount + kESysExtra);
  if (!gExec.contexts) return kErrMemFull;
  if (const MgErr err = MakeMainContext()) return err;
  if (const MgErr err = MakeSystemContexts()) return err;
  return MakeExtraSystems();
}
}  // namespace

void WakeMainLoopWaker(void *) { WWakeMainLoop(); }

bool ExecMultithreaded(void) { return gExec.multithreaded; }

// A second call while execution is up does nothing. A failed build is reported as kErrMemFull
// whatever the cause, after FinishExec has cleaned up.
MgErr InitExec(void) {
  if (gExec.up) return kErrNone;
  std::memset(static_cast<void *>(&gExec), 0, sizeof gExec);
  ReadSettings();
  if (BuildExecution() != kErrNone || InitUIProcRequests() != kErrNone) {
    FinishExec();
    return kErrMemFull;
  }
  BuildSystemMaps();
  // Makes threads that kept an earlier lookup search for their context again. The up flag follows,
  // and until it is set ExecUIContext answers null.
  CountCtxBinding();
  gExec.up = true;
  StoreWord(&gExec.tickEnabled, 1);
  return kErrNone;
}

void FinishExec(void) {
  FinishUIProcRequests();
  // Leaves when neither mutex exists, which covers a build that failed at its first step and a
  // repeated call, as both pointers are cleared at the end.
  if (!gExec.systemRights && !gExec.staggerLock) return;
  DPrintf("FINISH EXEC: Start");
  StoreWord(&gExec.tickEnabled, 0);
  if (gExec.preqs && gExec.preqs[0]) gExec.preqs[0]->wakeHook = nullptr;
  ExecCtx **contexts = gExec.contexts;
  const int32 slots = gExec.contextCount + kESysExtra;
  if (contexts && contexts[0]) (void)OccurSetThreadWaker(contexts[0]->threadIndex, nullptr, nullptr);
  if (gExec.systemRights) ThMutexAcquire(gExec.systemRights);
  // Every thread, the countdown thread that drives the tick included, is
  // asked to leave before the first is waited for, so that they end
  // together instead of one after another. A tick that still runs only
  // lowers slice counters; the contexts are freed after ExecSetTickHook
  // below has waited for the countdown thread.
  if (gExec.hookInstalled) CDMgrAskToFinish();
  // Starts at 1 because slot 0 is the main thread, which is neither stopped nor waited for.
  for (int32 i = 1; contexts && i < slots; ++i)
    if (contexts[i]) AskContextThreadToStop(contexts[i]);
  for (int32 i = 1; contexts && i < slots; ++i) {
    ExecCtx *ctx = contexts[i];
    if (!ctx || !ctx->thread) continue;
    // The occurrence waker is removed just for the thread of a queue's first context. Both facts
    // are noted before the wait and used after it, when the thread can no longer need waking.
    const bool first = ctx->preq && ctx->preq->contexts && ctx->preq->contexts[0] == ctx;
    const int32 index = ctx->threadIndex;
    WaitForContextThread(ctx);
    if (first) (void)OccurSetThreadWaker(index, nullptr, nullptr);
  }
  (void)ExecSetTickHook(0);
  DPrintf("FINISH EXEC: Disposing Threads");
  for (int32 i = 0; gExec.preqs && i < gExec.preqCount + kESysExtra; ++i) DisposePrEQ(gExec.preqs[i]);
  for (int32 i = 0; contexts && i < slots; ++i) DisposeECtx(contexts[i]);
  DSDisposePtr(reinterpret_cast<UPtr>(gExec.preqs));
  DSDisposePtr(reinterpret_cast<UPtr>(contexts));
  gExec.preqs = nullptr;
  gExec.contexts = nullptr;
  gExec.up = false;
  CountCtxBinding();
  // Released before it is destroyed. The pointers are cleared afterwards, so that a later
  // FinishExec returns early and InitExec can build everything anew.
  if (gExec.systemRights) ThMutexRelease(gExec.systemRights);
  ThMutexDestroy(gExec.systemRights);
  ThMutexDestroy(gExec.extraLock);
  if (gExec.extraEvent) ThEventDestroy(gExec.extraEvent);
  ThMutexDestroy(gExec.startLock);
  ThMutexDestroy(gExec.staggerLock);
  ThMutexDestroy(gExec.profileLock);
  gExec.systemRights = gExec.extraLock = gExec.startLock = gExec.staggerLock = gExec.profileLock = nullptr;
  gExec.extraEvent = nullptr;
  ResetListDispose();
  DisposeDeferredUpdates();
  DPrintf("FINISH EXEC: Completed");
}
