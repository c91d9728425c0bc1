// The dispatch loop: takes elements from a context's run queue and calls
// their clumps until the queue is empty (without wait) or the context is
// told to stop (with wait).
//
// A clump returns its resume address, or 0 when it is done; the address
// goes into whatever element is current after the call, because routines
// that the clump called may have switched the thread to another element
// (a subVI's entry element, or back to the caller). Between calls the
// element gives way to work of equal or higher priority (YieldSwap). Work
// of the user-interface system runs from the main thread's idle step, which
// leaves once its countdown has run out and a window event is pending.
#include "exec/kernel/exec_internal.h"
#include "manager/occurrences/occurrence_internal.h"
#include "platform/threads/os_thread.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/occurrences.h"

namespace {
void SetWaiting(PrEQ *preq, int32 count) {
  ThMutexLock lock(preq->lock);
  preq->waiting = count;
}

// Elements waiting for something (state 6) are not run at full speed.
void PauseBeforeWaiting(const QE *qe) {
  if (qe->state == kQEStateWaiting) platform::OsThreadSleep(1);
}

// Whether other elements wait on the queue: YieldSwap's own first check,
// made here without a call after every clump.
bool OthersQueued(const PrEQ *preq) {
  return __atomic_load_n(&preq->main->count, __ATOMIC_RELAXED) != 0 ||
         __atomic_load_n(&preq->deferredFlag, __ATOMIC_RELAXED) != 0;
}

// After a pass without wait (the idle step): true when the idle step must
// hand the main thread back to the message pump.
bool IdleStepOver() {
  if (LoadWord(&gExec.uiCountdown) != 0) return false;
  if (WEventAvail()) return true;
  StoreWord(&gExec.uiCountdown, LoadWord(&gExec.uiReload));
  return false;
}
}  // namespace

int32 RunExecQ(ExecCtx *ctx, int32 wait) {
  PrEQ *preq = ctx->preq;
  const bool ui = ctx->system == 0;
  if (ui && !ctx->awaited) SetWaiting(preq, 0);
  (void)ServiceOccurrences(ctx->threadIndex);
  bool drained = false;
  // Threads of the queue that waits for work are not woken for an element
  // its own clump put back on it: this loop dequeues next, or wakes one.
  const bool takesBackOwnElement = wait && !ui;
  bool wakeOwed = false;
  for (;;) {
    if (!ctx->current) {
      wakeOwed = false;  // the dequeue takes it, and passes a wake-up on for more
      QE *qe = DeqExecQ(preq, wait, ctx);
      ctx->current = qe;
      if (!LoadWord(&ctx->running)) break;
      if (!qe) {
        if (wait) DWarn("DeqExecQ with wait returned NULL!!");
        drained = true;
        break;
      }
      if (wait) PauseBeforeWaiting(qe);
    }
    StoreWord(&ctx->slice, 1);
    QE *qe = ctx->current;
    if (!qe->code) {
      DWarn("no pc for current element qe:0x%lx", (unsigned long)uintptr_t(qe));
      ctx->current = nullptr;
      continue;
    }
    qe->runningCtx = ctx;
    uintptr_t resume;
    if (takesBackOwnElement) {
      const RunningElement outer = EnterRunningElement(preq, qe);
      resume = zr_call_clump(qe->code, qe, qe->dataSpace, ctx, wait);
      wakeOwed = LeaveRunningElement(outer);
    } else {
      resume = zr_call_clump(qe->code, qe, qe->dataSpace, ctx, wait);
    }
    if (resume == 0)
      ctx->current = nullptr;
    else if (ctx->current)
      ctx->current->code = resume;
    if (ctx->awaited && AwaitedElementDone(ctx->awaited)) StoreWord(&ctx->running, 0);

    bool leave = false;
    if (wait) {
      if (LoadWord(&ctx->slice) == 0) {
        // Forced yield. A nested run of the user-interface system gives its
        // element back to the queue so the main loop can run others.
        if (ui && !ctx->held && ctx->current) {
          EnQ(preq, ctx->current);
          ctx->current = nullptr;
        }
        ThYield(ctx->yieldMode);
      }
    } else {
      leave = IdleStepOver();
    }
    if (OccPendingPeek(ctx->threadIndex)) (void)ServiceOccurrences(ctx->threadIndex);
    if (leave || !LoadWord(&ctx->running)) break;
    if (ctx->current) {
      if (wakeOwed) WakeForEnqueued(preq);  // the loop goes on with another element
      wakeOwed = false;
      PauseBeforeWaiting(ctx->current);
      if (!ctx->held && OthersQueued(preq)) ctx->current = YieldSwap(preq, ctx->current);
    }
  }
  if (wakeOwed) WakeForEnqueued(preq);  // left the loop without a dequeue
  if (!drained) {
    if (ctx->current && !ctx->held) {
      RequeueAndMerge(preq, ctx->current);
      ctx->current = nullptr;
    } else {
      RequeueAndMerge(preq, nullptr);
    }
  }
  if (ui) {
    if (!ctx->awaited) SetWaiting(preq, 1);
    const bool workLeft = __atomic_load_n(&preq->main->count, __ATOMIC_RELAXED) > 0 || ctx->current ||
                          OccurPendingFor(ctx->threadIndex);
    if (workLeft && preq->wakeHook) preq->wakeHook();
  }
  StoreWord(&ctx->slice, 0);
  return 0;
}
