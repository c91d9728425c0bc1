// The VI notifications about a subVI's panel around a call (sub-codes 1,
// 2 and 45): the callee's element waits, parked, for the main thread to
// open or close the panel, and is resumed here. Each names the call it
// belongs to by the data space's run count at posting: a notification for
// another call is ignored, the element keeps its state and stays parked
// (a reset that moved the count requeues it).
#include "app/events/main_event_route.h"
#include "app/events/subvi_panel_notifications.h"
#include "zr/ds_buffers.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/exec_abi.h"
#include "zr/main_event_services.h"
#include "zr/panel_core.h"
#include "zr/panel_windows.h"
#include "zr/server.h"
#include "zr/subvi.h"
#include "zr/ui_loop.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace {
constexpr uInt8 kPanelWaitOpen = 3;
constexpr uInt8 kPanelWaitClose = 4;
constexpr uInt8 kPanelDone = 1;
constexpr uInt8 kClearsIndicatorsWhenCalled = 4;  // bit of the data space's panel call options

QE *Caller(const WEventRec *event) { return static_cast<QE *>(event->GetPtr(kVIEventSecond)); }
UPtr DataSpace(const WEventRec *event) { return static_cast<UPtr>(event->GetPtr(kVIEventDataSpace)); }
int32 RunCount(UPtr ds) { return DSField<int32>(ds, ZR_DS_RUN_COUNT); }

// The call record of the caller's call: its own data space, else the one
// the event names.
UPtr CallRecord(QE *caller, UPtr ds) { return caller->dataSpace ? caller->dataSpace : ds; }

// The VI asks for its indicators to be cleared when called, and the data
// space was not told otherwise.
bool ClearsIndicators(const VI *vi, UPtr ds) {
  return (vi->viFlags2 & kVI2ClearIndicatorsWhenCalled) &&
         (DSField<uInt8>(ds, ZR_DS_PANEL_CALL_OPTIONS) & kClearsIndicatorsWhenCalled);
}

// The panel just opened for the call: its indicators cleared when asked
// for, redrawn, and any mouse tracking ended.
void ShowOpenedPanel(const WEventRec *event, VI *vi, UPtr ds) {
  const int32 code = event->GetI32(kVIEventCode);
  if (ClearsIndicators(vi, ds)) Route("ClearIndicators", event, code, [vi] { ClearIndicators(vi->fpHeap); });
  Route("WUpdate", event, code, [vi] { WUpdate(vi->panelWindow); });
  Route("WEndTrack", event, code, [] { WEndTrack(); });
}
}  // namespace

// Sub-code 1. An element being reset does not open the panel: the reset
// takes the element back.
void OpenSubVIPanel(WEventRec *event) {
  VI *vi = NotifiedVI(event);
  QE *caller = Caller(event);
  UPtr ds = DataSpace(event);
  if (!vi || !caller || !ds) return;
  if (RunCount(ds) != event->GetI32(kVIEventSerial) || caller->state != kPanelWaitOpen) return;
  caller->state = kPanelDone;
  bool resume = true;
  const int32 code = event->GetI32(kVIEventCode);
  if (caller->kind != kQEKindResetting) {
    bool opened = true;
    Route("OpenFrontPanel", event, code, [vi, &opened] { opened = OpenFrontPanel(vi, 0, 0, 1) != 0; });
    if (opened) ShowOpenedPanel(event, vi, ds);
  }
  if (event->GetI32(kVIEventFlag)) Route("WActivateApp", event, code, [] { WActivateApp(); });
  DSField<uInt8>(CallRecord(caller, ds), ZR_DS_OPENED_FOR_CALL) = 1;
  void *observer = FindRemoteObserverUp(vi);
  if (observer)
    Route("FPPOpenPanelOnClient", event, code,
          [observer, vi, &resume] { resume = FPPOpenPanelOnClient(observer, vi); });
  if (RTIsEmbeddedTarget()) {
    Route("RTTellHostPanel", event, code, [vi] { RTTellHostPanel(vi, 1); });
    if (!observer) return;
  }
  if (!resume) return;
  caller->state = kPanelDone;
  Route("SchedQE", event, code, [caller] { SchedQE(caller); });
}

// Sub-code 2. Inside a nested loop the panel stays open until the loop is
// gone: it is recorded closed in the data space at once, and sub-code 45
// closes it later.
void CloseSubVIPanelAfterCall(WEventRec *event) {
  VI *vi = NotifiedVI(event);
  QE *caller = Caller(event);
  UPtr ds = DataSpace(event);
  if (!vi || !caller || !ds) return;
  const int32 serial = event->GetI32(kVIEventSerial);
  if (RunCount(ds) != serial || caller->state != kPanelWaitClose) return;
  caller->state = kPanelDone;
  const int32 code = event->GetI32(kVIEventCode);
  bool resume = true;
  if (WIsAtRootLevel() || !vi->panelWindow) {
    Route("CloseSubVIPanel", event, code, [vi, caller, &resume] { resume = CloseSubVIPanel(vi, caller, 1) != 0; });
  } else {
    Route("DSSetPanelOpen", event, code, [vi] { DSSetPanelOpen(vi->fpHeap, false); });
    Route("WPostVIEvent", event, kSubClosePanelLater, [vi, ds, serial] {
      if (WPostVIEvent(kRootWindow, kSubClosePanelLater, vi, 1, intptr_t(ds), serial + 1, 0, 0, kLevelPosterDepth,
                       kNestingOfPoster) != kErrNone)
        DPrintf("sub-code %d could not be posted", int(kSubClosePanelLater));
    });
  }
  if (resume) Route("SchedQE", event, code, [caller] { SchedQE(caller); });
}

// Sub-code 45: closed once the nested loop that kept the panel open is
// gone, for the call the event names or the one before it.
void ClosePanelLater(WEventRec *event) {
  VI *vi = NotifiedVI(event);
  UPtr ds = DataSpace(event);
  if (!vi || !ds) return;
  const int32 serial = event->GetI32(kVIEventSerial);
  const int32 current = RunCount(ds);
  if (current != serial && current != serial - 1) return;
  if (WIsAtRootLevel() || !vi->panelWindow) {
    Route("CloseSubVIPanel", event, kSubClosePanelLater,
          [vi, event] { (void)CloseSubVIPanel(vi, nullptr, event->GetI32(kVIEventSecond)); });
    return;
  }
  Route("WPostEventAtLevel", event, kSubClosePanelLater, [event] {
    WEventRec again = *event;
    if (WPostEventAtLevel(&again, 0, kLevelPosterDepth, kNestingOfPoster) != kErrNone)
      DPrintf("sub-code %d could not be posted again", int(kSubClosePanelLater));
  });
}

int32 CloseSubVIPanel(VI *vi, QE *caller, int32 notify) {
  if (!vi) return 0;
  CloseVIFrontPanel(vi);
  int32 result = 0;
  if (caller) {
    if (caller->dataSpace) DSField<uInt8>(caller->dataSpace, ZR_DS_OPENED_FOR_CALL) = 0;
    result = 1;
  } else if (vi->dataSpace && *vi->dataSpace) {
    DSField<uInt8>(*vi->dataSpace, ZR_DS_OPENED_FOR_CALL) = 0;
  }
  if (!notify) return result;
  if (void *observer = FindRemoteObserverUp(vi)) return FPPClosePanelOnController(observer, vi);
  if (RTIsEmbeddedTarget()) {
    RTTellHostPanel(vi, 0);
    return 0;
  }
  return result;
}
