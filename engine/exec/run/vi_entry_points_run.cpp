// RunVISynchronously: the floating-point state, the yield mode and the
// main loop's wake mode around a synchronous run (SynchGo). Compiled code
// may leave the unit in any state; the caller gets it back with the five
// standard exceptions masked and rounding to nearest, as after a call into
// outside code.
#include "zr/exec.h"
#include "zr/fpu.h"
#include "zr/ui_loop.h"
#include "zr/vi_entry_points.h"

MgErr RunVISynchronously(UPtr ds, ExecCtx *ctx, Bool32 keepYieldMode) {
  const bool borrowed = ctx == nullptr;
  if (!ctx) ctx = GetOrMakeECtx();
  if (!ds || !ctx) return kErrNotAClient;

  FPUReset();
  const bool ui = ctx->system == 0;
  const int32 wakeMode = ui ? WSetWakeMode(kWakeModeQuick) : 0;
  const int32 yieldMode = ctx->yieldMode;
  if (!keepYieldMode) ctx->yieldMode = 0;
  if (uInt32 *params = DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE))
    params[ZR_PTAB_FLAGS / 4] = (params[ZR_PTAB_FLAGS / 4] & 0xFFFF0000u) | 0xFFFFu;

  (void)SynchGo(ctx, ds);

  ctx->yieldMode = yieldMode;
  FPUPrepareOutsideCode();
  if (ui) (void)WSetWakeMode(wakeMode);
  if (borrowed) MaybeReleaseExtraEC(0);
  return kErrNone;
}
