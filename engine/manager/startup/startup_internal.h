// Private declarations of the manager's start-up files: the state of the
// engine entry, the ordered start and finish steps, and the single-instance
// check.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "zr/thread.h"
#include "zr/types.h"

namespace platform {
class InstanceClient;
}

// State of the engine entry, shared by the files that start and stop the
// manager. Other subsystems read it through the accessors of zr/manager.h.
struct ManagerState {
  void *moduleHandle = nullptr;       // the engine library's own module
  void *launcherInstance = nullptr;   // first argument of DLLWinMain
  bool startedByLauncher = false;
  bool attached = false;
  bool earlyInitDone = false;
  std::atomic<int32> initNesting{0};
  ThMutex *initLock = nullptr;
  int32 runMode = 0;
  bool automationStart = false;
  bool keepAllArguments = false;
  bool startEventHandled = false;
  MgErr firstStartError = 0;
  char appName[256] = "";
};

extern ManagerState gManager;

// The ordered start and finish steps of the manager. Each step is a named
// entry in a table so that the order lives in one place; an observer can
// watch the steps as they run.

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

// The single-instance record, shared by start-up and shutdown.

// The key naming this application's record and hand-over channel: the
// launcher's full file name, lower-cased, ";" and the version tag. Empty
// when the version tag is empty (no single-instance check then).
std::string MgInstanceKey(void);
std::string MgInstanceKeyFor(const char *launcherPath, const char *versionTag);
// Hands each document among the arguments to the instance on the other
// end of the client, as MgForwardToInstance does once connected: the
// documents the instance did not acknowledge stay in the arguments (with
// their "/n"), and their number is returned.
int32 MgForwardDocuments(platform::InstanceClient *client, int32 *argc, char **argv);
// Stores the root window's handle in the record when this process holds it.
void MgInstanceRecordSetRootWindow(uintptr_t window);
// Clears the window word and lets the record go (shutdown).
void MgInstanceRecordRelease(void);

// The bare launcher's usage line: true when the arguments asked for it
// (--help alone) or named nothing at all, with the run's exit status in
// *status (0 for --help, 2 otherwise); false for every other start and for
// an application file.
bool MgUsageAnswered(int32 argc, char **argv, int32 *status);
