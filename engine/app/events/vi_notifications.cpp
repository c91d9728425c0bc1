// VI notifications (kinds -1000 and 1000), routed by sub-code to their
// owners. The steps of a VI's run that its run procedures hand to the main
// thread (6, 7, 11 and 22) are the execution engine's run-code handlers,
// as are the error report (8), the call shown on a panel (9) and the abort
// asked for remotely (18), reached here with their own words; the host-to-
// target and remote front-panel protocols get theirs; closing a VI and the
// subVI panel around a call are handled here. A top-level run that ends
// with a reported error (8 shown, or 41 answered Stop) fails the exit
// status.
#include <cstring>

#include "app/events/main_event_route.h"
#include "app/events/subvi_panel_notifications.h"
#include "zr/call_chain.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/exec_abi.h"
#include "zr/exit_status.h"
#include "zr/main_event_services.h"
#include "zr/memory.h"
#include "zr/panel_windows.h"
#include "zr/ui_loop.h"
#include "zr/update_queue.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
enum : int32 {
  kSubOpenPanel = 1,
  kSubClosePanel = 2,
  kSubRunFileIO = 3,
  kSubDiagnostic = 5,
  kSubRunError = 8,
  kSubCallRunState = 9,
  kSubUpdateQueue = 12,
  kSubTargetHeader = 15,
  kSubRemoteAbort = 18,
  kSubCloseVI = 23,
  kSubRunTimeMenu = 25,
  kSubRemoteRead = 33,
  kSubRemoteWrite = 34,
  kSubRemoteVIEvent = 35,
  kSubRemoteNotify = 38,
  kSubCloseClientInstance = 39,
  kSubErrorDialog = 41,
  kSubCloneRequest = 46,
  kSubDialogReply = 47,
  kSubMenuBar = 49,
};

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
    case kRunCodeFinished: case kRunCodeSuspend: case kRunCodeFinishCall: case kRunCodeDestroyVIRef: return true;
    default: return false;
  }
}

void CloseVI(const WEventRec *event) {
  VI *vi = NotifiedVI(event);
  Route("CloseAllDisposableVIs", event, 0, [] { CloseAllDisposableVIs(0); });
  Route("HandlePostedVIPurge", event, kSubCloseVI, [vi] { HandlePostedVIPurge(vi); });
  Route("CloseAllDisposableVIs", event, 1, [] { CloseAllDisposableVIs(1); });
}

void RunTimeMenuChanged(const WEventRec *event) {
  VI *vi = NotifiedVI(event);
  if (!vi || !ExecStateIsRunning(vi->execState)) return;
  if (vi->panelWindow) Route("SetVIWindowMenuBar", event, kSubRunTimeMenu, [vi] { SetVIWindowMenuBar(vi); });
  Route("RebuildRunTimeMenu", event, kSubRunTimeMenu, [vi] { RebuildRunTimeMenu(vi); });
}

void RemoteMessages(const WEventRec *event, int32 code) {
  void *connection = First(event);
  if (code == kSubRemoteRead) {
    Route("FPPReadPendingMsgsForConnection", event, code, [connection] {
      const MgErr err = FPPReadPendingMsgsForConnection(connection);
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

// The run of ds is a top-level run: the outermost VI of its chain of
// callers was not called by the engine through a proxy caller (the VI
// server, a plug-in call), which hands an error back to whoever called.
bool IsTopLevelRun(UPtr ds) {
  UPtr outermost = ds;
  for (int32 depth = 0; depth < kMaxCallerDepth; ++depth) {
    UPtr up = GetCallerInfo(outermost, nullptr);
    if (!up || up == outermost) break;
    outermost = up;
  }
  const VI *vi = DSField<VI *>(outermost, ZR_DS_VI);
  return !vi || vi->kind != kVIKindProxyCaller;
}

// Sub-codes 8 and 41: a VI stopped with an error. 8 carries the execution
// record first, the VI second, then the node, the error code and the run
// serial; 41 the VI. The chain of callers is read before the report,
// which may reset the run.
void RunErrorReported(const WEventRec *event) {
  UPtr ds = static_cast<UPtr>(First(event));
  if (!ds) return;
  const int32 source = event->GetI32(kVIEventDataSpace);
  const int32 code = event->GetI32(kVIEventSerial);
  const int32 serial = event->GetI32(kVIEventFlag);
  const bool topLevel = IsTopLevelRun(ds);
  bool reported = false;
  Route("ReportRunErrorOnUI", event, kSubRunError,
        [&] { reported = ReportRunErrorOnUI(ds, nullptr, code, source, serial); });
  if (reported && topLevel) NoteExitFailure(kExitRunError, code);
}

void ErrorDialogAsked(const WEventRec *event) {
  UPtr ds = static_cast<UPtr>(event->GetPtr(kVIEventDataSpace));
  const bool topLevel = ds && IsTopLevelRun(ds);
  int32 reply = 0;
  Route("ShowVIErrorDialog", event, kSubErrorDialog, [&] { reply = ShowVIErrorDialogFor(event); });
  if (reply == kErrorDialogStop && topLevel) NoteExitFailure(kExitRunError, MgErr(event->GetI32(kVIEventExtra)));
}

void TargetHeader(const WEventRec *event) {
  Route("RTReadNextHeader", event, kSubTargetHeader, [] {
    const MgErr err = RTReadNextHeader();
    if (err != kErrNone && err != kNCErrPending) RTDisconnect(1);
  });
}

}  // namespace

void HandleVINotification(WEventRec *event) {
  const int32 code = event->GetI32(kVIEventCode);
  if (IsRunStep(code)) {
    Route("HandleRunCode", event, code, [event] { (void)HandleRunCode(event); });
    return;
  }
  if (IsTargetStep(code)) {
    Route("RTProtocolStep", event, code, [event] { RTProtocolStep(event); });
    return;
  }
  switch (code) {
    case kSubOpenPanel: OpenSubVIPanel(event); break;
    case kSubClosePanel: CloseSubVIPanelAfterCall(event); break;
    case kSubRunError: RunErrorReported(event); break;
    case kSubCallRunState:
      Route("CallRunStateOnUI", event, code, [event] { CallRunStateOnUI(NotifiedVI(event)); });
      break;
    case kSubRemoteAbort: Route("ExecIsVIActive", event, code, [event] { (void)ExecIsVIActive(NotifiedVI(event)); }); break;
    case kSubRunFileIO: Route("RunPostedFileIOProc", event, code, [event] { RunPostedFileIOProc(event); }); break;
    case kSubDiagnostic: Route("RunDiagnosticCommand", event, code, [event] { RunDiagnosticCommand(event); }); break;
    case kSubUpdateQueue:
      Route("ProcessUpdateQueue", event, code,
            [event] { ProcessUpdateQueue(static_cast<UHandle>(First(event)), static_cast<VI *>(Second(event)), true); });
      break;
    case kSubTargetHeader: TargetHeader(event); break;
    case kSubCloseVI: CloseVI(event); break;
    case kSubRunTimeMenu: RunTimeMenuChanged(event); break;
    case kSubRemoteRead:
    case kSubRemoteWrite: RemoteMessages(event, code); break;
    case kSubRemoteVIEvent: Route("FPPRemoteVIEvent", event, code, [event] { FPPRemoteVIEvent(event); }); break;
    case kSubRemoteNotify: Route("FPPNotify", event, code, [event] { FPPNotify(NotifiedVI(event), event); }); break;
    case kSubCloseClientInstance:
      Route("FPCloseClientInstance", event, code, [event] { FPCloseClientInstance(First(event)); });
      break;
    case kSubErrorDialog: ErrorDialogAsked(event); break;
    case kSubClosePanelLater: ClosePanelLater(event); break;
    case kSubCloneRequest:
    case kSubDialogReply: HandToRemoteClient(event, code); break;
    case kSubMenuBar: Route("SetVIWindowMenuBar", event, code, [event] { SetVIWindowMenuBar(NotifiedVI(event)); }); break;
    default: break;
  }
}
