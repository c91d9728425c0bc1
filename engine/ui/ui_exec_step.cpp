// The main thread's share of execution: the idle step runs the queue of
// the user-interface execution system until it is empty, or until its
// slice has run out while a window event waits.
#include "platform/message_sources.h"
#include "zr/events.h"
#include "zr/exec.h"

Bool32 WEventAvail(void) { return WCountPendingEvents() > 0 || platform::MessagesPending(); }

void WBackground(int32 shortSlice) {
  ExecCtx *ctx = ExecUIContext();
  // While a caller's element is held on the main thread, its subroutine
  // call owns the context.
  if (!ctx || ctx->held) return;
  ExecSetUISlice(shortSlice ? 1 : 2);
  // An element parked in the current slot by a nested run waits there
  // until this step is over.
  ctx->parked = ctx->current;
  ctx->current = nullptr;
  const int32 saved = SetInUIExec(1);
  (void)RunExecQ(ctx, 0);
  SetInUIExec(saved);
  ctx->current = ctx->parked;
  ctx->parked = nullptr;
}
