// Closing VIs and purging them from memory. CloseInstrument closes the
// panel, stops a running VI when nothing else needs it running and
// disposes it when nothing holds it; the purge sweep closes every
// disposable VI from the tail of the list, callers before the VIs they
// call, and runs the type heap's collection when it is not nested inside
// another sweep. Other threads ask for purges through posted events.
#include "data/type_heap/type_heap.h"
#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/editor.h"
#include "zr/events.h"
#include "zr/panel_windows.h"
#include "zr/server.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
constexpr int32 kEvtCloseRequest = 18;

int32 gSweepDepth;

// The pending panel-data decision: the first button purges the panel data
// the VI logged.
void SettlePanelDecision(VI *vi) {
  if (!(vi->instrState & kInstrPanelDecision)) return;
  (void)TwoButtonAlert("Purge the panel data logged by this VI?", "Purge", "Keep");
  vi->instrState &= ~kInstrPanelDecision;
}

// Hidden top-level VIs closed with the last window: when no other panel
// window is open, each one with a window loses its flag and its window is
// closed. True when one was.
bool CloseHiddenTopLevelVIs() {
  bool flagged = false;
  for (VI *v = TestSetTail(); v; v = v->prev) {
    if (v->viFlags3 & kVI3HiddenTopLevel) flagged = true;
    else if (!(v->viFlags2 & kVI2NoWindowCount) && v->panelWindow) return false;
  }
  if (!flagged) return false;
  bool closed = false;
  for (VI *v = TestSetTail(); v; v = v->prev) {
    if (!(v->viFlags3 & kVI3HiddenTopLevel) || !v->panelWindow) continue;
    v->viFlags3 &= ~kVI3HiddenTopLevel;
    // Closed here, as its close request would: the sweep then finds it
    // disposable.
    ClosePanelWindow(v->fpHeap);
    v->panelWindow = 0;
    closed = true;
  }
  return closed;
}

// Closes the tail-most disposable VI: false when there is none.
bool CloseOneDisposable(int32 arg) {
  for (VI *v = TestSetTail(); v; v = v->prev) {
    if (!VIIsDisposable(v)) continue;
    (void)CloseInstrument(v, arg, 0, 0);
    return true;
  }
  return false;
}

void RunPurgeSweep(intptr_t, intptr_t, intptr_t, intptr_t) {
  CloseAllDisposableVIs(0);
  QuitWhenLastVIClosed();
}
}  // namespace

MgErr CloseInstrument(VI *vi, int32 /*unused1*/, int32 /*unused2*/, Bool32 force) {
  if (!vi) return kErrNone;
  SettlePanelDecision(vi);
  if (vi->fpHeap) FinishKeyFocusEdit(vi->fpHeap);
  ClosePanelWindow(vi->fpHeap);
  vi->panelWindow = 0;  // also a window its panel heap does not record
  int32 proxyCallers = 0;
  if (ExecStateIsRunning(vi->execState) && !VIHasOtherProxyCallers(vi, &proxyCallers) &&
      (force || VIIsPurgeable(vi))) {
    // A remote-side copy is run by its remote side: its remote panel is
    // closed instead.
    if (VIIsRemoteCopy(vi)) RemotePanelClose(vi);
    else (void)Reset(vi, 1);
  }
  if (VIIsDisposable(vi)) {
    DisposeInstrument(vi, 1);
    return kErrNone;
  }
  if (!(vi->viFlags & kVIKeepsClosedUnmarked)) {
    vi->instrState |= kInstrClosed;
    VIRefreshStateDisplay(vi);
  }
  return kErrNone;
}

void CloseAllDisposableVIs(int32 arg) {
  const bool nested = gSweepDepth++ > 0;
  for (;;) {
    if (CloseOneDisposable(arg)) continue;
    if (!nested && CloseHiddenTopLevelVIs()) continue;
    break;
  }
  --gSweepDepth;
  if (!nested) CollectTypeHeapGarbage();
}

MgErr PostPurgeClosedVIs(void) { return WPostProcCall(RunPurgeSweep, 0, 0, 0, 0); }

MgErr PostVIPurge(VI *vi) {
  if (!vi) return kErrArg;
  (void)SetPurgeability(vi, 0);
  const MgErr err = WPostVIEvent(kRootWindow, kVIEventPurge, vi, 0, 0, 0);
  // A purge that cannot be posted must not leave its hold behind.
  if (err != kErrNone) (void)SetPurgeability(vi, 1);
  return err;
}

void HandlePostedVIPurge(VI *vi) {
  if (!vi) return;
  (void)SetPurgeability(vi, 1);
  if (VIIsDisposable(vi)) (void)CloseInstrument(vi, 0, 0, 0);
  QuitWhenLastVIClosed();
}

MgErr AutoRunDoneRelease(UPtr argument) {
  VI *vi = reinterpret_cast<VI *>(argument);
  if (!VIIsPurgeable(vi)) (void)SetPurgeability(vi, 1);
  if (MgErr err = PostPurgeClosedVIs()) return err;
  return PostVIPurge(vi);
}

MgErr AutoRunDoneClosePanel(UPtr argument) {
  VI *vi = reinterpret_cast<VI *>(argument);
  if (!vi || !vi->panelWindow) return kErrNone;
  WEventRec event{};
  event.kind = kEvtCloseRequest;
  event.window = vi->panelWindow;
  return WPostEvent(&event, 0, kLevelAnyDepth);
}
