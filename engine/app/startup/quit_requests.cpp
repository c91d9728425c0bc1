// The quit requests: from a VI (any thread), from the closing of the last
// VI panel, from the automation server once its clients left, and the
// posted quit sequence.
#include <atomic>

#include "app/startup/quit_internal.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/manager.h"
#include "zr/quit.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace {
std::atomic<bool> gQuitRequestedByVI{false};
std::atomic<bool> gQuitAfterLastVI{false};
}  // namespace

MgErr PostQuitAfterLastVI(void) {
  gQuitAfterLastVI.store(true);
  return WPostQuitRequest();
}

bool TakeQuitAfterLastVI(void) { return gQuitAfterLastVI.exchange(false); }

bool QuitRequestedByVI(void) { return gQuitRequestedByVI.load(); }
void ClearQuitRequestedByVI(void) { gQuitRequestedByVI.store(false); }

MgErr QuitIfStandalone(void) {
  if (!MgStartedByLauncher()) return kErrNone;
  gQuitRequestedByVI.store(true);
  return WPostQuitRequest();
}

int32 AnyVIPanelOpen(void) {
  for (VI *vi = TestSetHead(); vi; vi = vi->next)
    if (vi != gClipVI && vi->panelWindow) return 1;
  return 0;
}

void PostQuitMessage(void) {
  DPrintf("Posted Quit Message");
  if (WPostProcCall(QuitSequenceProc, 1, kLevelRoot, 0, 0, 0, 0, kNestingAsGivenZero, nullptr) != kErrNone)
    DWarn("the quit sequence could not be posted");
}

void QuitIfNoVIOpen(void) {
  if (!AnyVIPanelOpen()) PostQuitMessage();
}

void QuitAutomationIfIdle(void) {
  if (MgEngineStarted() && MgAutomationStart() && !AnyVIPanelOpen() && !WHasFrontWindow(nullptr))
    if (WPostQuitRequest() != kErrNone) DWarn("the quit request could not be posted");
}
