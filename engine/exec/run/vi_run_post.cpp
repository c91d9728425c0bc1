// Events that runs of VIs post to the main thread, the error report of a
// run and the panel's display of a running subVI call.
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/exec_abi.h"
#include "zr/thread.h"
#include "zr/vi_run.h"

namespace {
constexpr int32 kPanelRunEntry = 8;
}  // namespace

namespace {
MgErr Post(int32 code, UPtr ds, intptr_t element, int32 word) {
  const int32 runCount = ds ? DSField<int32>(ds, ZR_DS_RUN_COUNT) : 0;
  VI *vi = ds ? DSOwnerVI(ds) : nullptr;
  switch (code) {
    case kRunCodeOpenPanel:
    case kRunCodeClosePanel:
      return WPostVIEvent(kRootWindow, code, vi, element, intptr_t(ds), runCount, word, 0, kLevelAnyDepth,
                          kNestingAnyLevel);
    case kRunCodeRunError:
      return WPostVIEvent(kRootWindow, code, ds, intptr_t(vi), word, int32(element), runCount, 0, kLevelAnyDepth,
                          kNestingAnyLevel);
    case kRunCodePanelRunState:
      return WPostVIEvent(kRootWindow, code, vi, 0, 0, 0, word, 0, kLevelAnyDepth, kNestingAnyLevel);
    default:
      return WPostVIEvent(kRootWindow, code, ds, int32(element), word, runCount);
  }
}
}  // namespace

// A refused post (the main thread's event queue could not grow) is
// reported here; what becomes of the run is the poster's to decide.
MgErr PostRunCode(int32 code, UPtr ds, intptr_t element, int32 word) {
  const MgErr err = Post(code, ds, element, word);
  if (err != kErrNone)
    DWarn("code %d for dsh 0x%lx could not be posted to the main thread: error %d", int(code),
          (unsigned long)uintptr_t(ds), int(err));
  return err;
}

void ReportRunError(UPtr ds, QE * /*element*/, int32 code, int32 source) {
  (void)PostRunCode(kRunCodeRunError, ds, code, source);
}

// The panel is the main thread's: an execution thread posts the change,
// the main thread (running the user-interface system) makes it at once.
void UpdatePanelRunState(ExecCtx * /*ctx*/, VI * /*vi*/, int32 type, UPtr ds) {
  DSField<uInt8>(ds, ZR_DS_SHOWN_AS_RUNNING) = type == kPanelRunEntry ? 1 : 0;
  if (ThIsMainThread())
    CallRunStateOnUI(DSOwnerVI(ds));
  else
    (void)PostRunCode(kRunCodePanelRunState, ds, 0, type);
}
