// VI notifications (kinds -1000 and 1000), routed by sub-code to their
// owners. The steps of a VI's run that its run procedures hand to the main
// thread (1, 2, 6 to 9, 11, 18 and 22) are the execution engine's run-code
// handlers; the host-to-target and remote front-panel protocols get theirs;
// closing a VI and closing a subVI's panel later are handled here.
#include <cstring>

#include "app/main_event_route.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/exec_abi.h"
#include "zr/main_event_services.h"
#include "zr/memory.h"
#include "zr/panel_windows.h"
#include "zr/ui_loop.h"
#include "zr/update_queue.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
// Takes an event and acts on the integer code it carries, with HandleVINotification as the way in.
// Two tests come first, IsRunStep and then IsTargetStep, and send whole groups of codes to
// HandleRunCode or RTProtocolStep; the rest go through a switch over the sub-codes named here. The
// object slots of the event change meaning with the code (a VI, a connection, a data block or a
// plain integer), so a handler must read them in the type its code uses. Handlers pass their work
// to Route as a lambda. A panel close that has to wait is posted again and comes back the same
// way.
enum : int32 {
  kSubRunFileIO = 3,
  kSubDiagnostic = 5,
  kSubUpdateQueue = 12,
  kSubTargetHeader = 15,
  kSubCloseVI = 23,
  kSubRunTimeMenu = 25,
  kSubRemoteRead = 33,
  kSubRemoteWrite = 34,
  kSubRemoteVIEvent = 35,
  kSubRemoteNotify = 38,
  kSubCloseClientInstance = 39,
  kSubErrorDialog = 41,
  kSubClosePanelLater = 45,
  kSubCloneRequest = 46,
  kSubDialogReply = 47,
  kSubMenuBar = 49,
};

VI *FirstVI(const WEventRec *event) { return static_cast<VI *>(event->GetPtr(kVIEventObject)); }
void *First(const WEventRec *event) { return event->GetPtr(kVIEventObject); }
void *Second(const WEventRec *event) { return event->GetPtr(kVIEventSecond); }

bool IsTargetStep(int32 code) {
  switch (code) {
    case 16: case 17: case 19: case 26: case 27: case 29: case 30: case 31: case 32: case 40: return true;
    default: return false;
  }
}

bool IsRunStep(int32 code) {
  switch (code) {
    case kRunCodeOpenPanel: case kRunCodeClosePanel: case kRunCodeFinished: case kRunCodeSuspend:
    case kRunCodeRunError: case kRunCodePanelRunState: case kRunCodeFinishCall: case kRunCodeRemoteAbort:
    case kRunCodeDestroyVIRef: return true;
    default: return false;
  }
}

void CloseVI(const WEventRec *event) {
  VI *vi = FirstVI(event);
  // One sweep comes before the purge of the posted VI and one after it, with arguments 0 and 1.
  // Route gets that argument as its code, not 23.
  Route("CloseAllDisposableVIs", event, 0, [] { CloseAllDisposableVIs(0); });
  Route("HandlePostedVIPurge", event, kSubCloseVI, [vi] { HandlePostedVIPurge(vi); });
  Route("CloseAllDisposableVIs", event, 1, [] { CloseAllDisposableVIs(1); });
}

void RunTimeMenuChanged(const WEventRec *event) {
  VI *vi = FirstVI(event);
  if (!vi || !ExecStateIsRunning(vi->execState)) return;
  // Setting the menu bar needs a panel window, but the run-time menu of a running VI is rebuilt
  // even without one.
  if (vi->panelWindow) Route("SetVIWindowMenuBar", event, kSubRunTimeMenu, [vi] { SetVIWindowMenuBar(vi); });
  Route("RebuildRunTimeMenu", event, kSubRunTimeMenu, [vi] { RebuildRunTimeMenu(vi); });
}

void RemoteMessages(const WEventRec *event, int32 code) {
  void *connection = First(event);
  if (code == kSubRemoteRead) {
    Route("FPPReadPendingMsgsForConnection", event, code, [connection] {
      const MgErr err = FPPReadPendingMsgsForConnection(connection);
      // A pending result is not reported as a failure, here or in the write branch.
      if (err != kErrNone && err != kNCErrPending)
        DPrintf("err while FPPReadPendingMsgsForConnection err = %lx", long(err));
    });
  } else {
    Route("FPPWritePendingMsges", event, code, [connection] {
      const MgErr err = FPPWritePendingMsges(connection);
      if (err != kErrNone && err != kNCErrPending) DPrintf("err while FPPWritePendingMsges err = %lx", long(err));
    });
  }
}

// Sub-codes 46 and 47: the second object is a pointer block holding a DS
// handle, disposed here whether or not the client took the data.
void HandToRemoteClient(const WEventRec *event, int32 code) {
  // The lambda must have run by the time Route returns, because the block and its handle are freed
  // below. A client that needs the data afterwards must have copied it, or have cleared the handle
  // in the block, which is read only after this call.
  Route("FPClientHandOver", event, code, [event, code] {
    if (!FPClientHandOver(First(event), code, Second(event))) DPrintf("FPClient has been deleted!");
  });
  UPtr block = static_cast<UPtr>(Second(event));
  if (!block) return;
  UHandle data;
  std::memcpy(&data, block, sizeof data);
  if (data) (void)DSDisposeHandle(data);
  (void)DSDisposePtr(block);
}

void TargetHeader(const WEventRec *event) {
  Route("RTReadNextHeader", event, kSubTargetHeader, [] {
    const MgErr err = RTReadNextHeader();
    // A pending read leaves the connection up; any other error ends it.
    if (err != kErrNone && err != kNCErrPending) RTDisconnect(1);
  });
}

// Sub-code 45: a subVI's panel is closed once the nested loop that kept it
// open is gone; an event for an older call is ignored.
void ClosePanelLater(WEventRec *event) {
  VI *vi = FirstVI(event);
  UPtr ds = static_cast<UPtr>(event->GetPtr(kVIEventDataSpace));
  if (!vi || !ds) return;
  const int32 serial = event->GetI32(kVIEventSerial);
  const int32 current = DSField<int32>(ds, ZR_DS_RUN_COUNT);
  // The serial may equal the run count of the data space or be one more: with a count of 7,
  // serials 7 and 8 go on, while 6 and 9 are dropped.
  if (current != serial && current != serial - 1) return;
  // A VI without a panel window has nothing to wait for, yet it still goes through
  // CloseSubVIPanel, which clears the opened-for-call flag and sends the notification if one is
  // asked for.
  if (WIsAtRootLevel() || !vi->panelWindow) {
    // For this sub-code the second slot holds the notify value as an integer, not a pointer. As no
    // caller is passed, the flag is cleared in the VI's own data space.
    Route("CloseSubVIPanel", event, kSubClosePanelLater,
          [vi, event] { (void)CloseSubVIPanel(vi, nullptr, event->GetI32(kVIEventSecond)); });
    return;
  }
  Route("WPostEventAtLevel", event, kSubClosePanelLater, [event] {
    // The copy keeps the serial, so the run count is tested again when the event comes back.
    WEventRec again = *event;
    if (WPostEventAtLevel(&again, 0, kLevelPosterDepth, kNestingOfPoster) != kErrNone)
      DPrintf("sub-code %d could not be posted again", int(kSubClosePanelLater));
  });
}
}  // namespace

void HandleVINotification(WEventRec *event) {
  const int32 code = event->GetI32(kVIEventCode);
  // Run steps are tested before everything else, so a code added both there and in the switch
  // below would never reach the switch.
  if (IsRunStep(code)) {
    Route("HandleRunCode", event, code, [event] { (void)HandleRunCode(event); });
    return;
  }
  if (IsTargetStep(code)) {
    Route("RTProtocolStep", event, code, [event] { RTProtocolStep(event); });
    return;
  }
  switch (code) {
    case kSubRunFileIO: Route("RunPostedFileIOProc", event, code, [event] { RunPostedFileIOProc(event); }); break;
    case kSubDiagnostic: Route("RunDiagnosticCommand", event, code, [event] { RunDiagnosticCommand(event); }); break;
    case kSubUpdateQueue:
      // The first object is a plain block here and the VI comes second, whereas the sub-codes that
      // use FirstVI carry the VI first.
      Route("ProcessUpdateQueue", event, code,
            [event] { ProcessUpdateQueue(static_cast<UPtr>(First(event)), static_cast<VI *>(Second(event)), true); });
      break;
    case kSubTargetHeader: TargetHeader(event); break;
    case kSubCloseVI: CloseVI(event); break;
    case kSubRunTimeMenu: RunTimeMenuChanged(event); break;
    case kSubRemoteRead:
    case kSubRemoteWrite: RemoteMessages(event, code); break;
    case kSubRemoteVIEvent: Route("FPPRemoteVIEvent", event, code, [event] { FPPRemoteVIEvent(event); }); break;
    case kSubRemoteNotify: Route("FPPNotify", event, code, [event] { FPPNotify(FirstVI(event), event); }); break;
    case kSubCloseClientInstance:
      Route("FPCloseClientInstance", event, code, [event] { FPCloseClientInstance(First(event)); });
      break;
    case kSubErrorDialog: Route("ShowVIErrorDialog", event, code, [event] { ShowVIErrorDialogFor(event); }); break;
    case kSubClosePanelLater: ClosePanelLater(event); break;
    case kSubCloneRequest:
    case kSubDialogReply: HandToRemoteClient(event, code); break;
    case kSubMenuBar: Route("SetVIWindowMenuBar", event, code, [event] { SetVIWindowMenuBar(FirstVI(event)); }); break;
    // A code without a handler is dropped silently.
    default: break;
  }
}

// Returns 1 when the flag was cleared in the caller's data space, otherwise 0. With notify set,
// the answer of a remote observer replaces that result, and an embedded target gives 0 in either
// case.
int32 CloseSubVIPanel(VI *vi, QE *caller, int32 notify) {
  if (!vi) return 0;
  CloseVIFrontPanel(vi);
  int32 result = 0;
  // The caller's data space is preferred. The VI's own, reached through a handle that may be
  // empty, serves when there is no caller or the caller has no data space.
  if (caller && caller->dataSpace) {
    DSField<uInt8>(caller->dataSpace, ZR_DS_OPENED_FOR_CALL) = 0;
    result = 1;
  } else if (vi->dataSpace && *vi->dataSpace) {
    DSField<uInt8>(*vi->dataSpace, ZR_DS_OPENED_FOR_CALL) = 0;
  }
  if (!notify) return result;
  // The observer is looked for first, so when there is one the host panel is not told as well.
  if (void *observer = FindRemoteObserverUp(vi)) return FPPClosePanelOnController(observer, vi);
  if (RTIsEmbeddedTarget()) {
    RTTellHostPanel(vi, 0);
    return 0;
  }
  return result;
}
