// The application's start-up and shutdown order: ordered tables of named
// steps, so that each order lives in one place and an observer can watch
// the steps as they run.
#pragma once

#include "zr/path.h"
#include "zr/types.h"

struct ZRStartStep {
  const char *name;
  MgErr (*run)();
  bool stops;  // an error here skips every later step and is the start's result
};

struct ZRFinishStep {
  const char *name;
  void (*run)();
};

extern const ZRStartStep kZRStartSteps[];
extern const int32 kZRStartStepCount;
extern const ZRFinishStep kZRFinishSteps[];
extern const int32 kZRFinishStepCount;

// Handler of the start event: runs the start steps, then makes what a
// started engine holds and reports the result to the manager.
MgErr ZRStartupHandler(void);
MgErr ZRInitMain(void);
// Handler of the shutdown event: saves the session's settings when the
// start succeeded, then runs the finish steps.
void ZRShutdownHandler(void);
void ZRShutdownMain(void);
// Whether the last start succeeded; clears the flag.
bool ZRTakeStartedFlag(void);

// Start steps of their own: the chain's version records ('vers' 1 to 5:
// 74 when one is missing or short, 1 when 'vers' 1 is not this engine's),
// and the free space of the volume of path against "abortMin" (9 when
// below) and "warnMin" (only shown).
MgErr CheckEngineVersions(void);
// The managers' report formats and out-of-memory messages from the
// engine's resource chain, installed at start and freed at shutdown.
MgErr InstallManagerTexts(void);
void DisposeManagerTexts(void);
// The hidden utility window of off-screen drawing, made at start-up and
// destroyed at shutdown.
MgErr CreateUtilityWindow(void);
void ClearUtilityWindow(void);
MgErr CheckAvailableDiskSpace(Path path);
// The colour tables of the resource chain handed to the colour model, then
// the system colours refreshed: 15 for a missing table, 74 for a short one
// (each after its message); a missing 'PALT' 2000 only warns.
MgErr InitAppColors(void);

// Called with each step's name just before it runs; NULL to stop watching.
typedef void (*ZRStepObserver)(const char *name);
void ZRSetStepObserver(ZRStepObserver observer);
void ZRNotifyStep(const char *name);
