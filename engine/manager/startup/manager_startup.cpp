// Manager start-up and shutdown. Start-up is counted: only the first
// MgInit starts the services and only the MgShutdown that brings the count
// back to 0 stops them, so library clients on other threads may nest.
#include "manager/startup/startup_internal.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/editor.h"
#include "zr/events.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/run_time_routine_table.h"
#include "zr/thread.h"
#include "zr/window_ops.h"

namespace {
constexpr int32 kDisposeWindowStyleBits = kWStyleEventHandler | kWStyleRoot;

MgErr RunStartSteps(int32 argc, char **argv) {
  // The steps read their preferences from one version of the configuration
  // file, looked at once instead of once for each.
  const CfgReadBatch preferences;
  MgStartContext context{argc, argv};
  for (int32 i = 0; i < kMgStartStepCount; ++i) {
    const MgStartStep &step = kMgStartSteps[i];
    MgNotifyStep(step.name);
    const MgErr err = step.run(context);
    if (err != kErrNone && step.stops) return err;
  }
  return kErrNone;
}

// Windows still open at shutdown are destroyed, up to the window-system's
// own windows (the root and event-handler windows).
void DestroyLeftoverWindows() {
  for (WindHandle w = WFirstWindow(0); w != 0 && (WGetStyle(w) & kDisposeWindowStyleBits) == 0; w = WFirstWindow(0)) {
    WResetSetupDepth(w);
    WDestroy(w);
  }
}

// Every queued event is taken; window disposals are carried out so that
// destroyed window records are freed, everything else is dropped.
void DrainEventQueue() {
  WEventRec event;
  while (WGetNextEvent(&event))
    if (event.kind == kEvtDisposeWindow) WDisposeEventProc(&event, 0);
}
}  // namespace

bool MgEarlyInitDone(void) { return gManager.earlyInitDone; }

MgErr MgEarlyInit(void) {
  if (gManager.earlyInitDone) return kErrNone;
  if (!MgCheckOS()) return kErrNotSupported;
  // Compiled code calls through the routine table: it is complete before
  // anything can load code.
  RunTimeRoutineTable();
  MgErr err = MemInit();
  if (!err) err = WEventQueueInit(1);
  if (!err) err = ThMutexCreate(&gManager.initLock, "MgInitLock");
  if (!err) gManager.earlyInitDone = true;
  return err;
}

MgErr MgInit(int32 argc, char **argv, int32 *first) {
  (void)MgEarlyInit();
  if (gManager.initNesting.fetch_add(1) != 0) {
    if (first) *first = 0;
    return kErrNone;
  }
  if (first) *first = 1;
  ThMutexAcquire(gManager.initLock);
  const MgErr err = RunStartSteps(argc, argv);
  ThMutexRelease(gManager.initLock);
  return err;
}

int32 MgInitNesting(void) { return gManager.initNesting.load(); }

int32 MgInitNestingAdd(int32 delta) { return gManager.initNesting.fetch_add(delta) + delta; }

MgErr MgInitLibraryClient(void) {
  int32 first = 0;
  const MgErr err = MgInit(0, nullptr, &first);
  if (err == kErrNone && first) return WStartUpEvent(0);
  return err;
}

int32 MgShutdown(void) {
  // A shutdown without a matching start changes nothing.
  int32 nesting = gManager.initNesting.load();
  do {
    if (nesting <= 0) return 0;
  } while (!gManager.initNesting.compare_exchange_weak(nesting, nesting - 1));
  if (nesting - 1 != 0) return nesting - 1;

  WShutDownEvent();
  MgDisposeVIArgs();
  if (!MemZonesUp()) return 0;
  DestroyLeftoverWindows();
  DrainEventQueue();
  for (int32 i = 0; i < kMgFinishStepCount; ++i) {
    MgNotifyStep(kMgFinishSteps[i].name);
    kMgFinishSteps[i].run();
  }
  MgInstanceRecordRelease();
  (void)WEventQueueInit(0);  // shutting the queue down
  CfgFinish();
  ThMutexDestroy(gManager.initLock);
  gManager.initLock = nullptr;
  AppAZPermAlloc(0);
  MemFinish();
  gManager.earlyInitDone = false;
  gManager.firstStartError = kErrNone;
  DbgReleaseSettings();
  if (!MgStartedByLauncher()) MgSelfUnload();
  return 0;
}

// A host-loaded engine is unloaded by its host's dlclose: a thread of the
// engine cannot free the code it runs, so there is nothing to do here.
void MgSelfUnload(void) {}
