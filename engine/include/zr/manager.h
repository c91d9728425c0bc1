// Engine entry, manager start-up and shutdown.
#pragma once

#include "zr/types.h"

// Run modes chosen from the command line.
enum : int32 {
  kRunModeRun = 0,
  kRunModeAutomation = 1,
  kRunModeUnregister = 2,
  kRunModeRegister = 3,
};

// Entry point called by the launcher with its own instance and its command
// line. Returns the start error (0 when the engine ran; 43, a start handed
// over to an instance that already runs, also returns 0).
ZR_EXPORT int32 DLLWinMain(void *launcherInstance, const char *commandLine);

ZR_EXPORT [[nodiscard]] MgErr MgInit(int32 argc, char **argv, int32 *first);
ZR_EXPORT int32 MgShutdown(void);
ZR_EXPORT [[nodiscard]] MgErr MgInitLibraryClient(void);
ZR_EXPORT void MgKeepVIArgs(int32 argc, char **argv);
ZR_EXPORT void MgGetVIArgs(int32 *count, char ***vector);
ZR_EXPORT void MgDisposeVIArgs(void);
ZR_EXPORT [[nodiscard]] MgErr WStartUpEvent(int32 sendNow);
ZR_EXPORT void WShutDownEvent(void);
ZR_EXPORT void MgStartResult(MgErr err);
ZR_EXPORT int32 MgGetRunMode(int32 argc, char **argv);
ZR_EXPORT [[nodiscard]] MgErr GetLaunchArgs(int32 argc, char **argv);
ZR_EXPORT void MgGetArgv(const char *commandLine, int32 *argc, char ***vector);
ZR_EXPORT void MgSelfUnload(void);

[[nodiscard]] MgErr MgEarlyInit(void);
// How many MgInit calls are not yet matched by MgShutdown: a library that
// attaches to the engine raises it while it is loaded.
int32 MgInitNesting(void);
// Changes the nesting count atomically (library clients hold one count
// each): the new count.
int32 MgInitNestingAdd(int32 delta);
// Whether the engine library is attached to the process.
bool MgIsAttached(void);
bool MgEarlyInitDone(void);
// The single-instance check of a start: kErrCancelled when every document
// was handed over to the instance that runs; otherwise the start goes on,
// *argc and argv left holding the documents it runs itself.
[[nodiscard]] MgErr MgSingleInstance(int32 *argc, char **argv);
// Hands the documents to the running instance: the number it did not
// acknowledge (kept in argv, *argc lowered), -1 when none answers.
int32 MgForwardToInstance(int32 *argc, char **argv);
// The hand-over channel of the instance that holds the single-instance
// record: opened at start-up, closed before the quit sequence closes
// everything (a later start then runs its documents itself) and opened
// again when that quit is abandoned. Nothing for any other instance.
bool MgHoldsInstanceRecord(void);
MgErr MgOpenHandOver(void);
void MgCloseHandOver(void);
bool MgCheckOS(void);
void MgAppNameFromModule(const void *module, char *out);
int32 GetLongModuleFileName(const void *module, char *buffer, int32 size);
// Number of leading arguments at argv[index] that belong to an engine
// option and are skipped when walking document paths (0: not an option).
int32 SkipEngineOption(int32 argc, char **argv, int32 index);

// Process-wide manager state read by other parts of the engine.
bool MgStartedByLauncher(void);
bool MgAutomationStart(void);
void *MgModuleHandle(void);
// The instance the launcher gave DLLWinMain (null before it ran).
void *MgLauncherInstance(void);
const char *MgAppName(void);          // the application name (C string)
const char *MgLaunchPath(void);       // full file name of the process
void MgSetKeepAllArguments(bool keep);
// The first failure reported for the application's start (0: none yet).
MgErr MgFirstStartError(void);
// Whether the start event has been handled (MgStartResult ran), until the
// shutdown event.
bool MgEngineStarted(void);

// The operating system's version as recorded by MgCheckOS (the NT family
// on this platform; the numbers are the kernel's).
int32 MgOSMajorVersion(void);
int32 MgOSMinorVersion(void);

// Library attach and detach: run by the engine library's load and unload
// hooks (and by tests that host the engine in their own program).
[[nodiscard]] bool MgAttach(void *module);
void MgDetach(void);
