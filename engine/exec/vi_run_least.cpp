// Running and resetting VIs until starting them is built: a VI
// cannot be started yet, and a reset only makes the VI idle again.
#include "zr/debug.h"
#include "zr/editor.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
constexpr MgErr kErrVINotRunnable = 1000;
constexpr MgErr kErrVIBroken = 1003;
}  // namespace

MgErr RunVI(VI *vi, int32 /*options*/) {
  if (!vi) return kErrArg;
  if (vi->viFlags & kVICompileBad) return kErrVIBroken;
  DPrintf("RunVI: \"%p\" cannot run: VIs are not started by this engine yet", VIName(vi));
  return kErrVINotRunnable;
}

MgErr Reset(VI *vi, Bool32 /*wait*/) {
  if (!vi) return kErrArg;
  SetVIExecState(vi, kExecStateIdle);
  return kErrNone;
}
