// The engine's entry points: library attach and detach, and DLLWinMain,
// which the launcher calls with its command line. A run that started
// ends with the application's exit status (0 after a quit, 1 once a VI
// failed to open or run); a start that failed ends with its error.
#include "manager/startup/startup_internal.h"
#include "platform/memory/pool.h"
#include "platform/process/quit_signals.h"
#include "zr/app.h"
#include "zr/automation.h"
#include "zr/events.h"
#include "zr/exit_status.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/quit.h"
#include "zr/quit_continuation.h"

namespace {
MgErr gAttachError = kErrNone;
}  // namespace

bool MgAttach(void *module) {
  gManager.moduleHandle = module;
  // The library stays loaded while the host holds it: there is no second
  // load of our own file on this platform (the host's dlclose unloads us).
  gAttachError = MgEarlyInit();
  if (gAttachError) return false;
  MgAppNameFromModule(nullptr, gManager.appName);
  MGInitAppGlobals(TheAppGlobals(), gManager.appName);
  gManager.attached = true;
  return true;
}

bool MgIsAttached(void) { return gManager.attached; }

// The allocator outlives the library: it must call nothing of ours after
// the unload.
void MgDetach(void) {
  gManager.attached = false;
  platform::PoolStop();
}

int32 DLLWinMain(void *launcherInstance, const char *commandLine) {
  // A library whose early start-up failed refuses to run (the load itself
  // cannot be refused from a load hook on this platform).
  if (!gManager.attached) return gAttachError ? gAttachError : kErrNotSupported;
  gManager.launcherInstance = launcherInstance;
  gManager.startedByLauncher = true;
  MgAppNameFromModule(nullptr, gManager.appName);

  int32 argc = 0;
  char **argv = nullptr;
  MgGetArgv(commandLine, &argc, &argv);
  if (!argv) return kErrMemFull;
  MGInitAppGlobals(TheAppGlobals(), gManager.appName);
  int32 usageStatus = 0;
  if (MgUsageAnswered(argc, argv, &usageStatus)) {
    DSDisposePtr(reinterpret_cast<UPtr>(argv));
    return usageStatus;
  }
  // The application's writes to a closed pipe fail as writes (the
  // primitive that wrote reports it) instead of ending the process. The
  // signals that ask it to end wait, in every thread started from here,
  // until the main loop runs the quit sequence for them; one that comes
  // after the loop ends the process once everything is shut down.
  platform::IgnoreBrokenPipe();
  platform::BlockQuitSignals();
  // The start-up notes the failures it meets too (a document argument that
  // names no path).
  ResetExitStatus();
  MgErr err = MgInit(argc, argv, nullptr);
  DSDisposePtr(reinterpret_cast<UPtr>(argv));

  if (err == kErrNone) {
    if (gManager.runMode == kRunModeUnregister) {
      err = AutoServerUnregister();
    } else if (gManager.runMode == kRunModeRegister) {
      err = AutoServerRegister();
    } else {
      (void)SetQuitSequenceHook(QuitSequence);
      err = WStartUpEvent(1);
      if (err == kErrNone) {
        StartQuitSignals();
        WMainLoop(1, 1);
        // The signal thread ends beside the shutdown event; a handler call
        // under way has noted its signal once the thread is joined, before
        // the status is read.
        StopTakingQuitSignals();
      }
      WShutDownEvent();
      (void)SetQuitSequenceHook(nullptr);
      StopQuitSignals();
      if (err == kErrNone) err = RunExitStatus();
    }
  }
  MgShutdown();
  platform::UnblockQuitSignals();
  // A start handed over to the instance that already runs is a success.
  return err == kErrCancelled ? kErrNone : err;
}
