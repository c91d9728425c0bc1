// The ordered start and finish steps of the manager. Each step is a named
// entry in a table so that the order lives in one place; an observer can
// watch the steps as they run.
#pragma once

#include "zr/types.h"

struct MgStartContext {
  int32 argc;
  char **argv;
};

struct MgStartStep {
  const char *name;
  MgErr (*run)(MgStartContext &context);
  bool stops;  // an error here skips every later step and is returned
};

struct MgFinishStep {
  const char *name;
  void (*run)();
};

// The steps of the first MgInit, after the nesting count and the init lock.
extern const MgStartStep kMgStartSteps[];
extern const int32 kMgStartStepCount;
// The finishing steps of the last MgShutdown, in order.
extern const MgFinishStep kMgFinishSteps[];
extern const int32 kMgFinishStepCount;

// Called with each step's name just before it runs; NULL to stop watching.
typedef void (*MgStepObserver)(const char *name);
void MgSetStepObserver(MgStepObserver observer);
void MgNotifyStep(const char *name);
