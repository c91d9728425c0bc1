// The main thread's share of execution: the idle step services the main
// thread's occurrence handlers and the connections that the engine serves,
// then runs the queue of the user-interface execution system until it is
// empty, or until its slice has run out while a window event waits. Its
// answer tells the main loop whether to come back soon.
#include "zr/app.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/main_event_services.h"
#include "zr/occurrences.h"

namespace {
constexpr int32 kMainThreadIndex = 0;
constexpr int32 kSliceForeground = 1;
constexpr int32 kSliceBackground = 2;

// The answer once the queue had its round: 2 while VI code is still
// queued for the main thread, 1 while VIs or connections may bring more.
int32 PendingWork(const ExecCtx *ctx) {
  if (AnyVIHasRun()) return ctx->current || (ctx->preq && ctx->preq->main && ctx->preq->main->count > 0) ? 2 : 1;
  return RTConnectionActive() || FPPConnectionCount() > 0 || VIServerConnectionCount() > 0 ? 1 : 0;
}

// The user-interface system's context when the calling thread owns it.
ExecCtx *UIContextOfCaller() {
  ExecCtx *ctx = GetCurrentECtx();
  return ctx && ctx->system == 0 ? ctx : nullptr;
}
}  // namespace

int32 WBackground(int32 foreground) {
  (void)ServiceOccurrences(kMainThreadIndex);
  FPPServiceConnections();
  if (RTConnectionActive()) RTServiceConnection();
  // The user-interface queue is never entered again from inside VI code.
  if (InExecContext()) return 0;
  ExecCtx *ctx = UIContextOfCaller();
  if (!ctx) return 0;
  ExecSetUISlice(foreground ? kSliceForeground : kSliceBackground);
  // While a caller's element is held on the main thread, its subroutine
  // call owns the context.
  if (ctx->held) return PendingWork(ctx);
  // An element parked in the current slot by a nested run waits there
  // until this step is over.
  ctx->parked = ctx->current;
  ctx->current = nullptr;
  const int32 saved = SetInUIExec(1);
  (void)RunExecQ(ctx, 0);
  SetInUIExec(saved);
  ctx->current = ctx->parked;
  ctx->parked = nullptr;
  return PendingWork(ctx);
}

int32 UIExecState(void) {
  ExecCtx *ctx = ExecUIContext();
  if (!ctx || !AnyVIHasRun()) return 0;
  return PendingWork(ctx);
}
