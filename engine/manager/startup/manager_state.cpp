// Process-wide state of the engine entry read by other parts of the engine.
#include "manager/startup/startup_internal.h"
#include "zr/manager.h"

ManagerState gManager;

bool MgStartedByLauncher(void) { return gManager.startedByLauncher; }
bool MgAutomationStart(void) { return gManager.automationStart; }
MgErr MgFirstStartError(void) { return gManager.firstStartError; }

bool MgEngineStarted(void) { return gManager.startEventHandled; }
void *MgModuleHandle(void) { return gManager.moduleHandle; }
void *MgLauncherInstance(void) { return gManager.launcherInstance; }
const char *MgAppName(void) { return gManager.appName; }
void MgSetKeepAllArguments(bool keep) { gManager.keepAllArguments = keep; }
