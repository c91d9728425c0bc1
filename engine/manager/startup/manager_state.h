// State of the engine entry, shared by the files that start and stop the
// manager. Other subsystems read it through the accessors of zr/manager.h.
#pragma once

#include <atomic>

#include "zr/thread.h"
#include "zr/types.h"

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
