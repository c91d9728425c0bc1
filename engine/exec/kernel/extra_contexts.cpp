// Extra execution systems: 128 systems of one context each, lent to
// foreign threads that call into compiled code (GetOrMakeECtx) and to
// compiled code that asks for a system of its own (StartNewExtraESystem).
// Free contexts form a chain through their next-free index, guarded with
// the in-use count by the extra-context mutex; a caller that must have a
// context waits on the extra-context event until one is returned.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"
#include "zr/occurrences.h"

namespace {
int32 ExtraIndex(const ExecCtx *ctx) { return ESysSlot(ctx->system) - kESysStandard; }

bool InUse(const ExecCtx *ctx) { return gExec.ctxMap[ESysSlot(ctx->system)] == ctx; }

// Mutex held.
int32 ReleaseLocked(ExecCtx *ctx) {
  __atomic_sub_fetch(&gExec.extraInUse, 1, __ATOMIC_RELAXED);
  DPrintf("DEC gNEPECsInUse = %ld", long(gExec.extraInUse));
  const int32 slot = ESysSlot(ctx->system);
  if (ThThread *thread = ctx->thread) {
    (void)OccurSetThreadWaker(ctx->threadIndex, nullptr, nullptr);
    BindECtx(thread, nullptr);
    // A record adopted for a foreign thread goes with the context; the
    // thread of an extra system was ended by StopExtraESystem.
    if (gExec.adopted[ExtraIndex(ctx)]) ThThreadDestroy(thread);
  }
  gExec.adopted[ExtraIndex(ctx)] = false;
  gExec.started[ExtraIndex(ctx)] = false;
  __atomic_store_n(&ctx->start, 0, __ATOMIC_RELEASE);
  ctx->thread = nullptr;
  ctx->comMode = 0;
  ctx->current = nullptr;
  ctx->awaited = nullptr;
  __atomic_store_n(&gExec.preqMap[slot], nullptr, __ATOMIC_RELEASE);
  gExec.ctxMap[slot] = nullptr;
  ctx->nextFree = gExec.freeHead;
  gExec.freeHead = ctx->ownIndex;
  return slot;
}

// Mutex held: contexts whose adopted threads are gone go back first.
void ReclaimEnded() {
  for (int32 i = 0; i < kESysExtra; ++i) {
    ExecCtx *ctx = gExec.contexts[gExec.contextCount + i];
    if (InUse(ctx) && ctx->thread && !ThThreadIsRunning(ctx->thread)) (void)ReleaseLocked(ctx);
  }
}
}  // namespace

ExecCtx *GetExtraEC(int32 wait) {
  if (!gExec.up) return nullptr;
  ThMutexAcquire(gExec.extraLock);
  while (gExec.freeHead == 0) {
    ReclaimEnded();
    if (gExec.freeHead != 0) break;
    if (!wait) {
      ThMutexRelease(gExec.extraLock);
      return nullptr;
    }
    __atomic_add_fetch(&gExec.extraWaiting, 1, __ATOMIC_RELAXED);
    ThMutexRelease(gExec.extraLock);
    ThEventWait(gExec.extraEvent);
    ThMutexAcquire(gExec.extraLock);
    __atomic_sub_fetch(&gExec.extraWaiting, 1, __ATOMIC_RELAXED);
  }
  ExecCtx *ctx = gExec.contexts[gExec.freeHead];
  gExec.freeHead = ctx->nextFree;
  ctx->nextFree = 0;
  const bool passOn = gExec.freeHead != 0 && gExec.extraWaiting > 0;
  __atomic_add_fetch(&gExec.extraInUse, 1, __ATOMIC_RELAXED);
  DPrintf("INC gNEPECsInUse = %ld", long(gExec.extraInUse));
  const int32 slot = ESysSlot(ctx->system);
  gExec.resolved[slot] = slot;
  gExec.ctxMap[slot] = ctx;
  StoreWord(&ctx->running, 1);
  StoreWord(&ctx->slice, 0);
  __atomic_store_n(&gExec.preqMap[slot], ctx->preq, __ATOMIC_RELEASE);
  ThMutexRelease(gExec.extraLock);
  if (passOn) ThEventSignal(gExec.extraEvent);
  return ctx;
}

int32 ReleaseExtraEC(ExecCtx *ctx) {
  if (!gExec.up || !ctx || ctx->group != kESysSameAsCallerGroup) return 0;
  ThMutexAcquire(gExec.extraLock);
  const int32 slot = InUse(ctx) ? ReleaseLocked(ctx) : ESysSlot(ctx->system);
  const bool others = gExec.extraWaiting > 0;
  ThMutexRelease(gExec.extraLock);
  if (others) ThEventSignal(gExec.extraEvent);
  return slot;
}

[[gnu::noinline]] void MaybeReleaseExtraEC(int32 force) {
  // Unforced, only a crowded pool of extra contexts takes one back: that is
  // looked at first, without the lock or the thread's context, since every
  // entry-point release asks.
  if (!force && !ExtraContextsWanted()) return;
  ExecCtx *ctx = GetCurrentECtx();
  if (!ctx || ctx->group != kESysSameAsCallerGroup) return;
  ThMutexAcquire(gExec.extraLock);
  const bool release = force || gExec.extraWaiting > 0 || gExec.extraInUse >= kExtraFreeLimit;
  ThMutexRelease(gExec.extraLock);
  if (release) (void)ReleaseExtraEC(ctx);
}

ExecCtx *AttachExtraEC(ThThread *thread) {
  ExecCtx *ctx = GetExtraEC(1);
  if (!ctx) return nullptr;
  ctx->thread = thread;
  BindECtx(thread, ctx);
  const int32 index = ThThreadGetIndex(thread);
  (void)OccurAliasThread(index, index);
  (void)OccurSetThreadWaker(index, WakePrEQWaker, ctx->preq);
  ctx->threadIndex = index;
  return ctx;
}

namespace {
// A foreign thread without a context borrows an extra one (adopting the
// thread first when it has no record).
[[gnu::noinline]] ExecCtx *MakeECtxForThisThread() {
  ThThread *thread = ThThreadGetCurrent();
  const bool adopt = thread == nullptr;
  if (adopt && ThAttachCurrentThread(&thread) != kErrNone) return nullptr;
  ExecCtx *ctx = AttachExtraEC(thread);
  if (!ctx) {
    if (adopt) ThThreadDestroy(thread);
    return nullptr;
  }
  gExec.adopted[ExtraIndex(ctx)] = adopt;
  return ctx;
}
}  // namespace

ExecCtx *GetOrMakeECtx(void) {
  if (!gExec.up) return nullptr;
  if (ExecCtx *ctx = CurrentECtxInline()) [[likely]]
    return ctx;
  return MakeECtxForThisThread();
}

extern "C" int32 StartNewExtraESystem(void) {
  DPrintf("calling GetExtraEC()");
  ExecCtx *ctx = GetExtraEC(0);
  if (!ctx) return -1;
  if (StartESysThreads(ctx->system) != kErrNone) {
    (void)ReleaseExtraEC(ctx);
    return -1;
  }
  ThMutexAcquire(gExec.extraLock);
  gExec.started[ExtraIndex(ctx)] = true;
  ThMutexRelease(gExec.extraLock);
  DPrintf("StartNewExtraESystem: ESystemIndex=%d, 0x%lx", int(ESysSlot(ctx->system)), (unsigned long)ctx->system);
  return ctx->system;
}

extern "C" int32 StopExtraESystem(int32 id) {
  if (!gExec.up || !ESysIdValid(id) || id < kESysStandard) return 1;
  DPrintf("StopExtraESystem: ESystemIndex=%d", int(ESysSlot(id)));
  // Only a system that StartNewExtraESystem started is stopped, and only
  // by another thread: a context lent to a foreign thread belongs to that
  // thread, and a system waiting for its own thread to leave would wait
  // forever. The claim is taken under the mutex, so one stopper wins.
  ThMutexAcquire(gExec.extraLock);
  ExecCtx *ctx = gExec.ctxMap[ESysSlot(id)];
  const bool stoppable = ctx && gExec.started[ExtraIndex(ctx)] && ctx != GetCurrentECtx();
  if (stoppable) gExec.started[ExtraIndex(ctx)] = false;
  ThMutexRelease(gExec.extraLock);
  if (!stoppable) {
    DPrintf("StopExtraESystem: ESystemIndex=%d is not a started system this thread may stop", int(ESysSlot(id)));
    return 1;
  }
  DPrintf("StopExtraESystem: waiting for thread 0x%lx", (unsigned long)uintptr_t(ctx->thread));
  const bool hadThread = ctx->thread != nullptr;
  const int32 index = ctx->threadIndex;
  StopContextThread(ctx);
  if (hadThread) (void)OccurSetThreadWaker(index, nullptr, nullptr);
  DPrintf("StopExtraESystem: Disposing Threads");
  (void)ReleaseExtraEC(ctx);
  return 0;
}
