// The execution-target manager: run, pause, abort and debug requests for
// VIs go to an executor. A target executor would take VIs run on a remote
// target; none can be attached yet, so every request goes to the local
// executor, which runs VIs on this engine.
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
class VIExecutor {
 public:
  virtual ~VIExecutor() = default;
  virtual MgErr Run(UPtr ds, Bool32 continueFlag, int32 mode) = 0;
  virtual MgErr PauseButton(VI *vi) = 0;
  virtual MgErr AbortButton(VI *vi) = 0;
  virtual void ClearDebug(VI *vi) = 0;
};

class LocalExecutor final : public VIExecutor {
 public:
  MgErr Run(UPtr ds, Bool32 continueFlag, int32 mode) override { return DoRunCommand(ds, continueFlag, mode); }
  MgErr PauseButton(VI *vi) override { return PauseButtonAction(vi); }
  MgErr AbortButton(VI *vi) override {
    AbortButtonAction(vi);
    return kErrNone;
  }
  void ClearDebug(VI *vi) override { ClearDebugAction(vi); }
};

// The executor of a request: the local one while no target is attached
// (mode -1 and VIs flagged to run locally always go local).
VIExecutor &ExecutorFor(int32 /*mode*/) {
  static LocalExecutor local;
  return local;
}
}  // namespace

MgErr RunVI(UPtr ds, Bool32 continueFlag, int32 mode) {
  if (!ds) return kErrArg;
  return ExecutorFor(mode).Run(ds, continueFlag, mode);
}

MgErr RunVI(VI *vi, int32 mode) {
  if (!vi) return kErrArg;
  if (!vi->dataSpace || !*vi->dataSpace) return VINotRunningError(vi);
  return RunVI(*vi->dataSpace, 0, mode);
}

MgErr PauseVIByManager(VI *vi) { return vi ? ExecutorFor(0).PauseButton(vi) : kErrArg; }
MgErr AbortVIByManager(VI *vi) { return vi ? ExecutorFor(0).AbortButton(vi) : kErrArg; }
void ClearDebugByManager(VI *vi) {
  if (vi) ExecutorFor(0).ClearDebug(vi);
}
