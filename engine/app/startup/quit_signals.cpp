// The signals that ask the application to end: the first runs the quit
// sequence without asking (running VIs are aborted, every VI is closed, and
// the temporary files, the single-instance record and the hand-over
// channel go as at any quit); the exit status then says which signal ended
// the run (128 + its number).
#include "app/startup/quit_internal.h"
#include "platform/process/quit_signals.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/exit_status.h"
#include "zr/quit.h"

namespace {
void OnQuitSignal(int signal) {
  NoteExitFailure(kExitInterrupted, MgErr(signal));
  if (WPostProcCall(QuitSequenceProc, 0, kLevelRoot, 0, 0, 0, 0, kNestingAsGivenZero, nullptr) != kErrNone)
    DWarn("the quit sequence could not be posted for signal %d", signal);
}
}  // namespace

void StartQuitSignals(void) {
  if (platform::InstallQuitSignals(OnQuitSignal)) return;
  platform::UnblockQuitSignals();
  DWarn("the quit signals keep their default action");
}

void StopTakingQuitSignals(void) { platform::EndQuitSignalWatch(); }

void StopQuitSignals(void) { platform::RemoveQuitSignals(); }
