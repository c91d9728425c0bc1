// A synchronous run of a proxy caller's data space on the calling
// thread's context: the root element is started without being scheduled,
// the context waits for it and runs the dispatch loop itself, so the
// VI's clumps run on this thread; elements scheduled meanwhile go to the
// context's own execution system and are run by the same loop. The loop
// returns once the root element's data space is back to run state 0 (the
// end stage of the run); the root element's state byte says nothing about
// that, as it stays 0 through the whole run.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"
#include "zr/editor.h"
#include "zr/vi.h"
#include "zr/vi_entry_points.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
struct SavedContext {
  QE *current;
  QE *awaited;
  QE *held;
  QE *parked;
  int32 running;
  int32 inLoop;
};

SavedContext Save(const ExecCtx *ctx) {
  return {ctx->current, ctx->awaited, ctx->held, ctx->parked, LoadWord(&ctx->running), ctx->inLoop};
}

void Restore(ExecCtx *ctx, const SavedContext &saved) {
  ctx->current = saved.current;
  ctx->awaited = saved.awaited;
  ctx->held = saved.held;
  ctx->parked = saved.parked;
  ctx->inLoop = saved.inLoop;
  // An outer wait goes on while the data space it waits for still runs.
  const UPtr awaitedDS = saved.awaited ? saved.awaited->dataSpace : nullptr;
  const int32 running =
      saved.awaited ? int32(awaitedDS && DSField<uInt8>(awaitedDS, ZR_DS_RUN_STATE) != 0) : saved.running;
  StoreWord(&ctx->running, running);
}
}  // namespace

int32 SynchGo(ExecCtx *ctx, UPtr ds) {
  SynchCallRec *record = ds ? DSField<SynchCallRec *>(ds, ZR_DS_SYNC_WAITER) : nullptr;
  if (!ctx || !record) {
    DWarn("NULL ar, You must call SynchGo on a ProxyCaller");
    return 1;
  }
  const SavedContext saved = Save(ctx);
  ctx->held = nullptr;

  record->active = 1;
  VI *vi = DSOwnerVI(ds);
  if (vi) VIMarkRunning(vi);
  DSField<int32>(ds, ZR_DS_SYSTEM_INDEX) = ctx->system;
  StartRootClump(ds, vi ? vi->priority : 0, 0);

  QE *root = DSRootElement(ds);
  ctx->awaited = root;
  ctx->current = root;
  ctx->parked = nullptr;
  StoreWord(&ctx->running, 1);
  ctx->inLoop = 1;
  const bool ui = ctx->system == 0;
  const int32 uiRunsCode = ui ? SetInUIExec(1) : 0;

  (void)RunExecQ(ctx, 1);

  if (ui) (void)SetInUIExec(uiRunsCode);
  Restore(ctx, saved);
  record->active = 0;
  if (vi) VIMarkIdle(vi);
  return 0;
}
