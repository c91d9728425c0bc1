// The manager's start-up and shutdown order. Start-up runs the start steps
// in table order; shutdown runs the finish steps in table order, which
// takes the services down roughly in the reverse order of their start.
#include "manager/startup/startup_internal.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/devices.h"
#include "zr/drag_drop.h"
#include "zr/draw.h"
#include "zr/editor.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/fonts.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/network.h"
#include "zr/occurrences.h"
#include "zr/pens.h"
#include "zr/resources.h"
#include "zr/support.h"
#include "zr/text_edit.h"
#include "zr/thread.h"
#include "zr/ui_services.h"
#include "zr/vi_library_cache.h"
#include "zr/window_ops.h"

namespace {
// Null while nobody watches; there is room for one observer, and MgNotifyStep tests the pointer
// before calling through it.
MgStepObserver gObserver = nullptr;

constexpr int32 kStartupImageCount = 350;

// Has to run before CheckSingleInstance, which is handed the address of the argument count and may
// change it; here the arguments are still as MgInit got them.
MgErr KeepVIArgs(MgStartContext &c) {
  MgKeepVIArgs(c.argc, c.argv);
  return kErrNone;
}

MgErr InstallDefaults(MgStartContext &) {
  CfgInstallDefaults(MgOSMajorVersion() < 5, IsDocClassRegistered());
  return kErrNone;
}

MgErr SetPrefsPath(MgStartContext &c) {
  CfgSetPrefsPath(c.argc, c.argv);
  return kErrNone;
}

MgErr CheckSingleInstance(MgStartContext &c) {
  // Later steps, LaunchArgs among them, read the same context, so a count changed here is the one
  // they see. An engine not started by the launcher skips the check.
  return MgStartedByLauncher() ? MgSingleInstance(&c.argc, c.argv) : kErrNone;
}

MgErr MemoryOptions(MgStartContext &) {
  int32 checking = 0;
  // A failed lookup or a stored 0 leaves memory checking as it was.
  if (CfgGetDefaultC(kCfgBool, "memoryChecking", &checking) == kErrNone && checking) MemCheckToggle();
  return kErrNone;
}

MgErr DebugInit(MgStartContext &) {
  (void)DbgInit();
  return kErrNone;
}

MgErr ThreadInit(MgStartContext &) {
  // The init lock is already created and held at this point, so mutexes have to work before this
  // step, and after ThFinish too, since MgShutdown destroys the lock last.
  ThInit();
  return kErrNone;
}

MgErr OleInit(MgStartContext &) {
  OleStart();
  return kErrNone;
}

MgErr Support(MgStartContext &) { return SupportInit(); }

MgErr ResourceManager(MgStartContext &) {
  (void)RMgrInit();
  return kErrNone;
}

MgErr FileManager(MgStartContext &) {
  (void)FMgrInit();
  return kErrNone;
}

MgErr LibraryCache(MgStartContext &) {
  (void)ArchiveStart();
  return kErrNone;
}

// Pending library edits are written back before anything they need stops.
void LibraryCacheCleanUp() {
  // A finish step has no way to return an error, so a failed write-back is only logged and the
  // shutdown goes on.
  if (const MgErr err = CleanUpArchive()) DPrintf("error from CleanUpArchive: %d", int(err));
}

MgErr Occurrences(MgStartContext &) { return OccurInit(); }
MgErr WindowTimers(MgStartContext &) { return WTimerInit(); }

MgErr HandOverServer(MgStartContext &) {
  // Only the holder of the single-instance record serves the channel.
  // Without the server the engine runs on; later starts cannot hand over to
  // it (the server logs why).
  (void)MgOpenHandOver();
  return kErrNone;
}

MgErr DeviceManager(MgStartContext &) {
  (void)DevMgrInit();
  return kErrNone;
}

MgErr WindowSystem(MgStartContext &) { return WInitWindowSystem(); }

MgErr RecordRootWindow(MgStartContext &) {
  // Needs the window system, which is why its entry directly follows WInitWindowSystem.
  MgInstanceRecordSetRootWindow(GetZRAppWindHandle());
  return kErrNone;
}

MgErr WakeMainLoop(MgStartContext &) {
  WWakeMainLoop();
  return kErrNone;
}

MgErr DrawingManager(MgStartContext &) { return DInitDrawMgr(); }

MgErr Images(MgStartContext &) {
  (void)IInitImages(kStartupImageCount);
  return kErrNone;
}

MgErr WindowSystemImage(MgStartContext &) { return WReserveWindowImage(); }

// Window ports stop drawing through the shared window image before the
// image table goes.
void ShutdownImages() {
  WForgetWindowImage();
  IShutdownImages();
}

MgErr Network(MgStartContext &) {
  (void)NCInit();
  return kErrNone;
}

// Comes last because it posts events to the root window, so the window system must be up. Its
// result is dropped: an argument that cannot be opened does not stop the start.
MgErr LaunchArgs(MgStartContext &c) {
  (void)GetLaunchArgs(c.argc, c.argv);
  return kErrNone;
}
}  // namespace

// If WInitWindowSystem fails, for example, its flag is true, so RunStartSteps returns the error
// and nothing from the single-instance window on runs. The nesting count stays at 1, and the
// matching MgShutdown still runs the whole finish table; a finish step must therefore cope with a
// start step that never ran.
const MgStartStep kMgStartSteps[] = {
    {"MgKeepVIArgs", KeepVIArgs, false},
    {"defaults record", InstallDefaults, false},
    {"CfgSetPrefsPath", SetPrefsPath, false},
    {"MgSingleInstance", CheckSingleInstance, true},
    {"memory options", MemoryOptions, false},
    {"DbgInit", DebugInit, false},
    {"ThInit", ThreadInit, false},
    {"OleStartup", OleInit, false},
    {"SupportInit", Support, true},
    {"resource manager", ResourceManager, false},
    {"file manager", FileManager, false},
    {"archive module", LibraryCache, false},
    {"OccurInit", Occurrences, true},
    {"WTimerInit", WindowTimers, true},
    {"DDEServerInit", HandOverServer, false},
    {"device manager", DeviceManager, false},
    {"WInitWindowSystem", WindowSystem, true},
    {"single-instance window", RecordRootWindow, false},
    {"WWakeMainLoop", WakeMainLoop, false},
    {"DInitDrawMgr", DrawingManager, true},
    {"IInitImages", Images, false},
    {"window-system image", WindowSystemImage, true},
    {"network connections", Network, false},
    {"GetLaunchArgs", LaunchArgs, false},
};
// Taken here, where the array's size is known; the header declares it without one. An added entry
// is counted by itself.
const int32 kMgStartStepCount = int32(sizeof kMgStartSteps / sizeof kMgStartSteps[0]);

// Library edits are written back while the resource and file managers still run. MgShutdown stops
// the event queue, configuration and memory only after the last entry.
const MgFinishStep kMgFinishSteps[] = {
    {"CleanUpArchive", LibraryCacheCleanUp},
    {"PrintBuffersFinish", PrintBuffersFinish},
    {"IShutdownImages", ShutdownImages},
    {"TTermTextManager", TTermTextManager},
    {"TXFinishFonts", TXFinishFonts},
    {"DDisposeDrawMgr", DDisposeDrawMgr},
    {"device manager", DevMgrExit},
    {"network connections", NCExit},
    {"DDEServerTerm", DDEServerTerm},
    {"resource manager", RMgrExit},
    {"CDMgrFinish", CDMgrFinish},
    {"WTimerTerm", WTimerTerm},
    {"occurrence timer", OccurAskTimerToStop},
    {"file manager", FMgrExit},
    {"EndOccurrences", EndOccurrences},
    {"support", SupportFini},
    {"DbgFinish", DbgFinish},
    {"OleFinish", OleStop},
    {"ThFinish", ThFinish},
    {"WTermWindowSystem", WTermWindowSystem},
};
const int32 kMgFinishStepCount = int32(sizeof kMgFinishSteps / sizeof kMgFinishSteps[0]);

void MgSetStepObserver(MgStepObserver observer) { gObserver = observer; }

// Reached just before a step runs, so the last name reported is the step under way. During
// start-up the observer is called with the init lock held.
void MgNotifyStep(const char *name) {
  if (gObserver) gObserver(name);
}
