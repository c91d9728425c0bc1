// The quit sequence: the one place that ends the main loop in normal
// operation. Quit notifications, event structures registered for the
// application's exit and the Quit plug-in may each hold the quit; a quit
// asked while a VI called synchronously by the engine still runs aborts
// that VI and is posted again behind the call. Otherwise running VIs are
// aborted, every VI is closed and the main loop is told to quit; a VI that
// cannot be closed abandons the quit and fires the shared quit occurrence.
#include "app/events/main_event_route.h"
#include "app/startup/quit_internal.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/event_oracle.h"
#include "zr/event_records.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/exec_abi.h"
#include "zr/manager.h"
#include "zr/quit.h"
#include "zr/server.h"
#include "zr/time.h"
#include "zr/ui_loop.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/window_ops.h"

namespace {
constexpr int32 kEvtEndNestedLoop = 52;
constexpr uInt32 kVIFlagNotCounted = 0x4;

bool gQuitInProgress;
bool gQuitPending;

// Running for the quit: execution state 2, 6 or 14, not flagged 0x4 and
// not held in memory by anyone.
bool RunningForQuit(const VI *vi) {
  const int32 state = VIExecStateOf(vi->execState);
  return (state == 2 || state == 6 || state == 14) && !(vi->viFlags & kVIFlagNotCounted) && VIIsPurgeable(vi);
}

// Whether some VI runs (the scan stops at the first that is not a remote
// copy).
bool FindRunningVI() {
  bool found = false;
  for (VI *vi = TestSetHead(); vi; vi = vi->next) {
    if (!RunningForQuit(vi)) continue;
    found = true;
    if (!VIIsRemoteCopy(vi)) break;
  }
  return found;
}

void AbortRunningVIs() {
  for (VI *vi = TestSetHead(); vi; vi = vi->next)
    if (RunningForQuit(vi) && vi->dataSpace && *vi->dataSpace) (void)AbortVI(*vi->dataSpace, 1);
}

// Closes every VI but the clipboard VI; false when one kept its panel.
bool CloseAllVIsForQuit() {
  bool closedOne = true;
  while (closedOne) {
    closedOne = false;
    for (VI *vi = TestSetHead(); vi; vi = vi->next) {
      if (vi == gClipVI || vi->kind == kVIKindProxyCaller || !vi->panelWindow) continue;
      (void)CloseInstrument(vi, 0, 0, 1);
      closedOne = true;
      break;  // the list may have changed
    }
  }
  CloseAllDisposableVIs(0);
  return !AnyVIPanelOpen();
}

// The synchronous call the engine waits in on this thread: its VI is
// aborted and the quit posted again behind it.
void AbortSynchronousCall() {
  ExecCtx *ctx = GetCurrentECtx();
  QE *call = ctx ? ctx->awaited : nullptr;
  if (!call) {
    DWarn("no syncCallQE but CallInstr nested");
  } else if (UPtr ds = call->dataSpace) {
    Route("AbortVI", nullptr, reinterpret_cast<intptr_t>(ds), [ds] { (void)AbortVI(ds, 0); });
  }
  gQuitPending = true;
  PostQuitMessage();
}

// Offers the quit to the event structures registered for the application's
// exit: true when one is (the quit goes on when they let it pass).
bool OfferToEventStructures() {
  if (!EventOracle::IsEventRegistered(0, kEvSrcUI, kEvTypeAppExit, kEvLevelApp, 0)) return false;
  AppExitEventRec rec{};
  InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUI, kEvTypeAppExit, kEvLevelApp);
  rec.hdr.m_time = MilliSecs();
  rec.shellFlag = QuitRequestedByVI() ? 1 : 0;
  const EventRef ref = EventRef::Adopt(new (std::nothrow) AppExitEvent(rec));
  if (ref) (void)EventOracle::DispatchEvent(ref, 0, -1);
  return true;
}

// The Quit plug-in's decision: false only when it ran and said no.
bool QuitPluginAgrees() {
  Bool32 agrees = 1;
  const MgErr err = RunPluginVI(kPluginQuit, nullptr, 1, 0, &agrees);
  return err != kErrNone || agrees;
}

// What a quit that did not end the main loop answers.
constexpr int32 kQuitEnded = -1;    // the main loop was told to quit: 0
constexpr int32 kQuitPosted = -2;   // postponed behind a synchronous call: 0
constexpr int32 kQuitHeld = -3;     // the answer is QuitWhenLastVIClosed's
constexpr int32 kQuitDropped = -4;  // the last VI's quit met new work: 0

// Counts the queued open-document requests (none is taken).
int32 CountDocumentRequest(const WEventRec *event, intptr_t count) {
  if (event->kind == kEvtOpenDocument || event->kind == kEvtOpenDocumentNow) ++*reinterpret_cast<int32 *>(count);
  return 0;
}

// A quit asked because the last VI closed no longer holds once a VI is
// open again or a document waits to be opened: one handed over by a later
// start just before the channel closed would be lost otherwise.
bool NewWorkArrived() {
  int32 documents = 0;
  (void)WFlushEventsIf(CountDocumentRequest, reinterpret_cast<intptr_t>(&documents));
  return documents > 0 || AnyVIPanelOpen();
}

// Steps 4 to 8 of the quit: kQuitEnded, kQuitPosted, kQuitHeld, or the
// answer of QuitWhenLastVIClosed for an abandoned quit.
int32 CloseDown(int32 ask, int32 force) {
  const bool afterLastVI = TakeQuitAfterLastVI();
  gQuitInProgress = true;
  const bool running = !force && AnyVIHasRun() && FindRunningVI();
  if (CallInstrNestingDepth() >= 1) {
    AbortSynchronousCall();
    return kQuitPosted;
  }
  gQuitPending = false;
  if (ask && !force && OfferToEventStructures()) return kQuitHeld;
  const bool agreed = QuitPluginAgrees();
  if (agreed) {
    // No later start may hand a document to an instance that quits: it
    // runs the document itself from now on.
    MgCloseHandOver();
    if (afterLastVI && NewWorkArrived()) {
      (void)MgOpenHandOver();
      gQuitInProgress = false;
      return kQuitDropped;
    }
  }
  if (agreed && running) Route("AbortVI", nullptr, 0, [] { AbortRunningVIs(); });
  if (!WIsAtRootLevel()) {
    WEventRec end{};
    end.kind = kEvtEndNestedLoop;
    end.window = kRootWindow;
    if (WPostEvent(&end, 1, kLevelRoot) != kErrNone) DWarn("the nested loop could not be ended");
    if (WPostProcCall(QuitSequenceProc, 1, kLevelAnyDepth, 0, 0, 0, 0, kNestingOfPoster, nullptr) != kErrNone)
      DWarn("the quit sequence could not be posted again");
    ClearQuitRequestedByVI();
    return kQuitHeld;
  }
  // A seam that takes the closing closes everything in its place.
  bool closed = agreed;
  if (agreed) Route("CloseAllVIsForQuit", nullptr, 0, [&closed] { closed = CloseAllVIsForQuit(); });
  ClearQuitRequestedByVI();
  if (!closed) {
    // Abandoned: waiting clients hear of it through the shared occurrence.
    FireSharedQuitOccurrence();
    const int32 answer = QuitWhenLastVIClosed();
    gQuitInProgress = false;
    return answer;
  }
  Route("WQuit", nullptr, 0, [] { WQuit(); });
  return kQuitEnded;
}
}  // namespace

void QuitSequenceProc(intptr_t ask, intptr_t force, intptr_t, intptr_t) {
  (void)QuitSequence(int32(ask), int32(force));
}

bool QuitPending(void) { return gQuitPending; }
bool QuitInProgress(void) { return gQuitInProgress; }

int32 QuitSequence(int32 ask, int32 force) {
  const bool wasQuitting = IsQuitting();
  SetQuitting(true);
  // No host-to-target connection is ever established by this engine: the
  // question about VIs still running on a target has nothing to ask.
  const int32 outcome = FireQuitNotifications() ? kQuitHeld : CloseDown(ask, force);
  SetQuitting(wasQuitting);
  if (outcome == kQuitEnded || outcome == kQuitPosted || outcome == kQuitDropped) return 0;
  return outcome == kQuitHeld ? QuitWhenLastVIClosed() : outcome;
}
