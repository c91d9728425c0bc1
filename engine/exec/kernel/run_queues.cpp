// Putting elements on a run queue and taking them off: enqueue with
// wake-up, the yield swap of a running element, the dequeue that blocks an
// execution thread until work arrives, and the deferred list of elements
// that stepped aside.
//
// Waiting: a thread that finds nothing counts itself in the queue's
// waiting count under the lock, then waits on its context's event outside
// it. An enqueuer reads the count under the same lock and, after releasing
// it, signals the contexts in loop until one signal released a waiter. A
// signal that comes before the wait leaves the event set, so the wait that
// follows returns at once: no wake-up is lost between the two.
//
// A thread woken in its dequeue services its occurrences before it looks
// at the queue again, and the handlers it runs mostly schedule the
// element that waited on them, on that very queue. Such an element needs
// no other thread: this one takes it a moment later, so the enqueue wakes
// nobody (the dequeue passes the wake-up on when more work than its own
// element is left).
//
// Likewise a clump that puts its own element back on the queue it runs
// from (a wait whose answer came before the clump armed it) wakes nobody:
// the element cannot run before its clump returns, and the dispatch loop
// then takes it at its next dequeue, or wakes a thread for it when it
// does not dequeue next.
#include <algorithm>

#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"
#include "zr/occurrences.h"

namespace {
// The queue this thread dequeues from as soon as its occurrence handlers
// have run; null outside that servicing.
constinit thread_local PrEQ *tDequeuingNext = nullptr;

void ServiceBeforeDequeue(PrEQ *preq, int32 list) {
  tDequeuingNext = preq;
  (void)ServiceOccurrences(list);  // a failure leaves the handlers for the next pass
  tDequeuingNext = nullptr;
}

// The element whose clump this thread's dispatch loop runs, and its queue.
constinit thread_local RunningElement tRunning = {nullptr, nullptr, false};

// An execution thread that runs out of work spins a moment on its wake
// event before it sleeps: clumps that answer each other across execution
// systems (occurrences, notifiers, queues) mostly answer within a few
// microseconds, and a spin that sees the answer saves this thread's sleep
// and its waker's wake-up call, each of which costs more than the spin.
// A spin that saw nothing (the partner needs this very processor, or no
// answer is coming) makes the next waits sleep at once: 1, 2, 4 ... up to
// kMostSleepsAfterSpin of them, so that an idle thread, or one that
// shares its processor with its partner, seldom spins.
constexpr int32 kWakeSpinNs = 20000;
constexpr int32 kMostSleepsAfterSpin = 16;
constinit thread_local int32 tSleepsBeforeSpin = 0;
constinit thread_local int32 tSleepsAfterFailedSpin = 0;

void WaitForWork(ThEvent *wake) {
  if (tSleepsBeforeSpin > 0) {
    --tSleepsBeforeSpin;
    ThEventWait(wake);
    return;
  }
  if (ThEventWaitSpinning(wake, kWakeSpinNs)) {
    tSleepsAfterFailedSpin = 0;
    return;
  }
  tSleepsAfterFailedSpin =
      tSleepsAfterFailedSpin == 0 ? 1 : std::min(tSleepsAfterFailedSpin * 2, kMostSleepsAfterSpin);
  tSleepsBeforeSpin = tSleepsAfterFailedSpin;
}
}  // namespace

RunningElement EnterRunningElement(PrEQ *preq, QE *qe) {
  const RunningElement outer = tRunning;
  tRunning = {preq, qe, false};
  return outer;
}

bool LeaveRunningElement(const RunningElement &outer) {
  const bool owed = tRunning.wakeOwed;
  tRunning = outer;
  return owed;
}

void WakeForEnqueued(PrEQ *preq) {
  if (preq->wakeHook) preq->wakeHook();
  WakeESysThreads(preq, 0);
}

void EnQ(PrEQ *preq, QE *qe) {
  if (!preq || !qe || (gExec.checkQElements && !IsValidQE(qe))) {
    DWarn("NULL or bad QE in EnQUnprotected!");
    return;
  }
  ExecLockAcquire(preq->lock);
  EnQUnprotected(preq->main, qe);
  const int32 waiting = preq->waiting;
  ExecLockRelease(preq->lock);
  if (!waiting || preq == tDequeuingNext) return;
  if (qe == tRunning.qe && preq == tRunning.preq) {
    tRunning.wakeOwed = true;
    return;
  }
  WakeForEnqueued(preq);
}

QE *YieldSwap(PrEQ *preq, QE *qe) {
  if (__atomic_load_n(&preq->main->count, __ATOMIC_RELAXED) == 0 &&
      __atomic_load_n(&preq->deferredFlag, __ATOMIC_RELAXED) == 0)
    return qe;
  ThMutexAcquire(preq->lock);
  if (preq->deferredFlag) {
    // Deferred elements join the main lists on every second yield.
    if (preq->mergeToggle) {
      preq->mergeToggle = 0;
      MergeDeferred(preq);
    } else {
      preq->mergeToggle = 1;
    }
  }
  QE *swapped = SwapForHigherQE(preq->main, qe);
  ThMutexRelease(preq->lock);
  return swapped ? swapped : qe;
}

QE *DeqExecQ(PrEQ *preq, int32 wait, ExecCtx *ctx) {
  QE *qe = nullptr;
  bool counted = false;
  bool others = false;
  for (;;) {
    const QE *awaited = ctx->awaited;
    if (awaited && AwaitedElementDone(awaited) && awaited->kind == 0) {
      StoreWord(&ctx->running, 0);
      ThMutexAcquire(preq->lock);
      if (counted) --preq->waiting;
      others = preq->waiting > 0 && (preq->main->count > 0 || preq->deferredFlag);
      ThMutexRelease(preq->lock);
      break;
    }
    bool mustWait = false;
    ThMutexAcquire(preq->lock);
    qe = DeqUnprotected(preq->main);
    if (!qe && preq->deferredFlag) qe = DeqDeferred(preq);
    if (!qe && wait && LoadWord(&ctx->running)) {
      mustWait = true;
      if (ctx->wakeEvent && !counted) {
        ++preq->waiting;
        counted = true;
      }
    } else {
      if (counted) --preq->waiting;
      others = preq->waiting > 0 && (preq->main->count > 0 || preq->deferredFlag);
    }
    ThMutexRelease(preq->lock);
    if (!mustWait) break;
    // Only the main thread has messages to pump while it waits; another
    // thread waits on its event alone.
    if (ThIsMainThread())
      ThEventWaitPumping(ctx->wakeEvent, ctx->yieldMode);
    else
      WaitForWork(ctx->wakeEvent);
    ServiceBeforeDequeue(preq, ctx->threadIndex);
  }
  // Work is left and others wait for it: pass the wake-up on.
  if (others) WakeESysThreads(preq, 0);
  return qe;
}

QE *DeqDeferred(PrEQ *preq) {
  QE *qe = DeqUnprotected(preq->deferred);
  preq->deferredFlag = preq->deferred->count != 0;
  return qe;
}

void MergeDeferred(PrEQ *preq) {
  while (QE *qe = DeqUnprotected(preq->deferred)) EnQUnprotected(preq->main, qe);
  preq->deferredFlag = 0;
}

void RequeueAndMerge(PrEQ *preq, QE *qe) {
  ThMutexAcquire(preq->lock);
  if (preq->deferredFlag) MergeDeferred(preq);
  if (qe) EnQUnprotected(preq->main, qe);
  ThMutexRelease(preq->lock);
}

extern "C" void MergeAllDeferred(void) {
  if (!gExec.up) return;
  for (int32 i = 0; i < gExec.preqCount + kESysExtra; ++i) {
    PrEQ *preq = gExec.preqs[i];
    if (!preq) continue;
    ThMutexAcquire(preq->lock);
    if (preq->deferredFlag) MergeDeferred(preq);
    ThMutexRelease(preq->lock);
  }
}

extern "C" void EnQDeferred(QE *qe) {
  if (!qe || !qe->runningCtx || !qe->runningCtx->preq) {
    DWarn("NULL or bad QE in EnQDeferred!");
    return;
  }
  PrEQ *preq = qe->runningCtx->preq;
  ThMutexAcquire(preq->lock);
  if (qe->kind == 1) {
    EnQUnprotected(preq->main, qe);
  } else {
    EnQUnprotected(preq->deferred, qe);
    preq->deferredFlag = 1;
  }
  ThMutexRelease(preq->lock);
}

void WakeESysThreads(PrEQ *preq, int32 all) {
  for (int32 i = 0; i < preq->threads; ++i) {
    ExecCtx *ctx = preq->contexts[i];
    if (!ctx || !LoadWord(&ctx->inLoop) || !ctx->wakeEvent) continue;
    if (ThEventSignal(ctx->wakeEvent) && !all) return;
  }
}

void WakePrEQ(PrEQ *preq) {
  if (preq->wakeHook)
    preq->wakeHook();
  else
    WakeESysThreads(preq, 0);
}

void WakePrEQWaker(void *preq) { WakePrEQ(static_cast<PrEQ *>(preq)); }
