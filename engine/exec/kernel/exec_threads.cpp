// Execution threads: started on demand for the systems a VI needs, each
// runs the dispatch loop on its context until its running flag is cleared.
//
// A new thread waits for its start flag before it touches its context, so
// the starter can finish the context's set-up (thread index, occurrence
// waker) after the thread exists; the flag is set, then the context's event
// signalled, and the event keeps the signal when the thread is not yet
// waiting. Each thread's stack starts at a different depth (the stagger):
// threads that run the same clumps then do not share cache sets.
//
// A thread of a system at normal priority or below that is woken on a busy
// processor waits for its turn there instead of taking the processor from
// the thread that woke it: a clump that sends to a waiting clump on another
// system would otherwise hand the processor over on every element sent,
// two context switches for each, where the receiver, run a moment later,
// takes many elements at once. Systems of higher priority keep taking the
// processor at once.
#include <alloca.h>

#include "exec/kernel/exec_internal.h"
#include "platform/com_objects.h"
#include "platform/threads/com_apartment.h"
#include "platform/threads/os_thread.h"
#include "zr/debug.h"
#include "zr/occurrences.h"
#include "zr/vi.h"

namespace {
constexpr int32 kStaggerWrap = 65536;
constexpr int32 kStaggerAlign = 16;

int32 TakeStaggerOffset() {
  ThMutexLock lock(gExec.staggerLock);
  const int32 offset = (gExec.staggerOffset + kStaggerAlign - 1) & ~(kStaggerAlign - 1);
  gExec.staggerOffset += gExec.staggerStep;
  if (gExec.staggerOffset >= kStaggerWrap || gExec.staggerOffset < 0) gExec.staggerOffset = 0;
  return offset;
}

// The loop behind the reserved stack depth.
[[gnu::noinline]] void RunOnStaggeredStack(ExecCtx *ctx, volatile uInt8 *reserved) {
  (void)reserved;
  StoreWord(&ctx->inLoop, 1);
  (void)RunExecQ(ctx, 1);
  StoreWord(&ctx->inLoop, 0);
}

int32 ExecThreadMain(void *argument) {
  ExecCtx *ctx = gExec.contexts[intptr_t(argument)];
  const bool entered = ExecEnterApartment(ctx);
  volatile uInt8 *reserved = static_cast<uInt8 *>(alloca(size_t(TakeStaggerOffset()) + 1));
  reserved[0] = 0;
  while (!__atomic_load_n(&ctx->start, __ATOMIC_ACQUIRE)) ThEventWait(ctx->wakeEvent);
  ThThread *self = ThThreadGetCurrent();
  BindECtx(self, ctx);
  (void)ThThreadSetPriority(self, ctx->priority);  // a thread the system will not raise runs at its own level
  if (ctx->priority <= kThPriNormal) (void)platform::OsThreadWaitTurnWhenWoken();
  RunOnStaggeredStack(ctx, reserved);
  BindECtx(self, nullptr);
  if (entered) ExecLeaveApartment(ctx);
  return 0;
}

MgErr StartContextThread(ExecCtx *ctx, ExecCtx *first, PrEQ *preq) {
  StoreWord(&ctx->running, 1);
  ThThread *thread = nullptr;
  if (const MgErr err = ThThreadCreate(&thread, ExecThreadMain, reinterpret_cast<void *>(intptr_t(ctx->ownIndex))))
    return err;
  ctx->thread = thread;
  const int32 index = ThThreadGetIndex(thread);
  if (ctx == first) {
    (void)OccurAliasThread(index, index);  // every index is in range here
    (void)OccurSetThreadWaker(index, WakePrEQWaker, preq);
    ctx->threadIndex = index;
  } else {
    (void)OccurAliasThread(index, first->threadIndex);
    ctx->threadIndex = first->threadIndex;
  }
  __atomic_store_n(&ctx->start, 1, __ATOMIC_RELEASE);
  ThEventSignal(ctx->wakeEvent);
  return kErrNone;
}
}  // namespace

namespace {
// COM initialisations that thread start made on the main thread; OLE stop
// gives each back. Touched on the main thread only.
int32 gMainThreadComInitCount = 0;

// A start of execution threads from the main thread enters its apartment
// there, so that the threads' objects can reach the main thread's.
void EnterMainThreadApartment() {
  if (!ThIsMainThread()) return;
  const platform::HRESULT hr = platform::CoInitialize(nullptr);
  if (hr == platform::S_OK || hr == platform::S_FALSE) ++gMainThreadComInitCount;
}
}  // namespace

int32 MainThreadComInitCount(void) { return gMainThreadComInitCount; }

int32 TakeMainThreadComInitCount(void) {
  const int32 count = gMainThreadComInitCount;
  gMainThreadComInitCount = 0;
  return count;
}

MgErr StartESysThreads(int32 id) {
  if (!gExec.up || !ESysIdValid(id)) return kErrArg;
  PrEQ *preq = nullptr;
  ExecCtx **contexts = nullptr;
  int32 count = 0;
  if (id < kESysStandard) {
    const ESysEntry &e = gExec.systems[id];
    if (id == 0 || e.threads <= 0) return kErrNone;  // the user-interface system runs on the main thread
    preq = gExec.preqs[e.preqIndex];
    contexts = gExec.contexts + e.firstCtx;
    count = e.threads;
  } else {
    preq = ESysPrEQ(id);
    if (!preq) return kErrArg;
    contexts = preq->contexts;
    count = 1;
  }
  ThMutexLock lock(gExec.startLock);
  bool apartmentEntered = false;
  for (int32 i = 0; i < count; ++i) {
    if (contexts[i]->thread) continue;
    if (!apartmentEntered) {
      apartmentEntered = true;
      EnterMainThreadApartment();
    }
    if (const MgErr err = StartContextThread(contexts[i], contexts[0], preq)) return err;
  }
  return kErrNone;
}

void StartESysThreadsForVIs(int32 priority) {
  // Only standard systems are started here: group 1 and the priority
  // asked for, with the priority and group of every runnable top-level VI.
  bool groups[kESysGroups] = {false, true};
  bool priorities[kESysPriorities] = {};
  if (priority >= 0 && priority < kESysPriorities) priorities[priority] = true;
  for (const VI *vi = TestSetHead(); vi; vi = vi->next) {
    if ((vi->kind != kVIKindTopLevel && vi->kind != kVIKindTopLevelAlt) || (vi->viFlags & kVISubroutine)) continue;
    if (vi->priority >= 0 && vi->priority < kESysPriorities) priorities[vi->priority] = true;
    const int32 group = vi->execSystem == -1 ? 1 : vi->execSystem;
    if (group >= 0 && group < kESysGroups) groups[group] = true;
  }
  for (int32 s = 1; s < kESysStandard; ++s) {
    if (!groups[ESysGroupOf(s)] || !priorities[gExec.systems[s].priority]) continue;
    if (const MgErr err = StartESysThreads(s)) DPrintf("StartESysThreads(%ld): error %ld", long(s), long(err));
  }
}

void AskContextThreadToStop(ExecCtx *ctx) {
  ThThread *thread = ctx->thread;
  if (!thread) return;
  StoreWord(&ctx->running, 0);
  StoreWord(&ctx->slice, 0);
  if (ctx->priority == kThPriBackground) (void)ThThreadSetPriority(thread, kThPriNormal);  // so that it gets to leave
  if (ctx->preq && ctx->preq->wakeHook) ctx->preq->wakeHook();
  ThEventSignal(ctx->wakeEvent);
}

void WaitForContextThread(ExecCtx *ctx) {
  ThThread *thread = ctx->thread;
  if (!thread) return;
  DPrintf("FE: waiting for thread 0x%lx", (unsigned long)uintptr_t(thread));
  ThThreadDestroy(thread);  // waits for the thread to end (a thread that does not is left and logged)
  ctx->thread = nullptr;
  __atomic_store_n(&ctx->start, 0, __ATOMIC_RELEASE);
}

void StopContextThread(ExecCtx *ctx) {
  AskContextThreadToStop(ctx);
  WaitForContextThread(ctx);
}

bool ExecEnterApartment(ExecCtx *ctx) {
  const bool multithreaded = gExec.comMultithreaded != 0;
  const int32 rc = platform::ComEnterApartment(multithreaded ? platform::ComApartment::kMultithreaded
                                                             : platform::ComApartment::kSingleThreaded);
  if (rc != platform::kComOk && rc != platform::kComAlready) return false;
  ctx->comMode = multithreaded ? 2 : 1;
  return true;
}

void ExecLeaveApartment(ExecCtx *ctx) {
  platform::ComLeaveApartment();
  ctx->comMode = 0;
}

int32 ProbeCOMApartment(ExecCtx *ctx) {
  if (!ctx) return 0;
  const int32 rc = platform::ComEnterApartment(platform::ComApartment::kSingleThreaded);
  int32 mode = 0;
  if (rc == platform::kComOk) {
    platform::ComLeaveApartment();
  } else if (rc == platform::kComAlready) {
    mode = ctx->system != 0 ? 3 : 1;
    platform::ComLeaveApartment();
  } else if (rc == platform::kComChangedMode) {
    mode = 2;
  }
  ctx->comMode = mode;
  return mode;
}
