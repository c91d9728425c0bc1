// The application's start-up: the start event runs the start steps in
// table order; the first error of a step that stops ends the start. Steps
// of subsystems this engine does not have yet (menus, dialogs, automation,
// servers, image codecs, the browser engine) are not listed; the panel
// images come with the image subsystem.
#include "app/startup/init_main.h"

#include "app/startup/fp_images.h"
#include "ui/menus/menu_module_state.h"
#include "data/type_heap/type_heap.h"
#include "draw/render/render.h"
#include "manager/output/string_output.h"
#include "zr/app.h"
#include "zr/app_services.h"
#include "zr/client.h"
#include "zr/codegen_target.h"
#include "app/compat/compat_table.h"
#include "zr/config.h"
#include "zr/error_text.h"
#include "zr/event_oracle.h"
#include "zr/event_struct.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/file_refnums.h"
#include "zr/file_types.h"
#include "zr/files.h"
#include "zr/fonts.h"
#include "zr/find_vi_file.h"
#include "zr/linker.h"
#include "zr/look.h"
#include "zr/manager.h"
#include "zr/printf.h"
#include "zr/queues.h"
#include "zr/ref_objects.h"
#include "zr/run_time_routine_table.h"
#include "zr/special_folders.h"
#include "zr/startup_prefs.h"
#include "zr/text_edit.h"
#include "app/shell/trace_tool.h"
#include "zr/units.h"
#include "zr/vi_refs.h"
#include "zr/vi_search_path.h"
#include "zr/vi_server_nodes.h"
#include "zr/zr_async_socket.h"

namespace {
constexpr int32 kDiskSpaceCheckToken = 46;

ZRStepObserver gObserver = nullptr;
bool gStarted = false;

MgErr DebugPrefs() {
  ZRReadDebugPrefs();
  return kErrNone;
}

MgErr EventRegistry() { return EventOracle::Init(); }

MgErr PanelImages() {
  InitFPImages();
  return kErrNone;
}

// Configuration token 46 asks for the free space of the temporary folder.
MgErr DiskSpace() {
  Bool32 check = 0;
  (void)CfgGetDefault(kCfgBool, GetConfigTokenName(kDiskSpaceCheckToken), &check);
  if (!check) return kErrNone;
  PathHolder temp;
  if (FGetTempDir(temp.out()) != kErrNone) return kErrNone;  // SetUpFolders made sure it exists
  return CheckAvailableDiskSpace(temp.get());
}

MgErr StartupPreferences() {
  (void)ReadWritePrefs(0);  // reading: a missing preference keeps its default
  ReadStartupPreferences();
  return InitVISearchPath();
}

MgErr TempResFile() {
  ResRefnum file = 0;
  const MgErr err = CreateTempResFile(&file);
  if (err != kErrNone) {
    uInt8 text[256];
    PPrintf(text, "error %lx creating temporary ZRSB resource file", long(err));
    WAlert(text);
  }
  return err;
}

MgErr PathTexts() {
  InstallPathTexts();
  return kErrNone;
}

MgErr CodeGeneration() {
  InitCodeGenSettings(1);
  return kErrNone;
}

MgErr Units() {
  UnitTableInit();
  return kErrNone;
}

MgErr CompatTable() {
  InstallCompatTable();
  CheckRoutineTable();
  return kErrNone;
}

MgErr VIServerNodes() {
  InstallVIServerNodeProcs();
  return kErrNone;
}

MgErr MissingVINames() {
  ClearMissingVINames();
  return kErrNone;
}

MgErr SpecialVersions() {
  ReadSpecialVersions();
  return kErrNone;
}

// The menus' row heights come from the system font, so they follow it.
MgErr MenuMetrics() {
  InitMenuMetrics();
  return kErrNone;
}

// The theme service's binding is named before the colours are read and
// runs when the service is first asked about; without the service the
// classic look is drawn.
MgErr ThemeStart() {
  ThemeBindOnFirstUse(ThemeLoad);
  return kErrNone;
}

MgErr VisualStyles() {
  ThemeRefreshVisualStyles();
  return kErrNone;
}

MgErr ExecGlobals() {
  ResetExecGlobals();
  return kErrNone;
}

// Outside libraries bound on first use (the off-screen OpenGL library) are
// looked for in the engine's folder first.
MgErr DelayLoadDir() {
  PathHolder folder;
  char text[4096];
  if (FEngineDirPath(folder.out()) == kErrNone && FPathToNativeText(folder.get(), text, sizeof text, 0) == kErrNone)
    (void)SetDelayLoadDir(text);
  return kErrNone;
}

// Load timings go to "LoadTrace.txt" in the temporary folder when
// "dumpLoadLog" asks for them.
MgErr LoadTrace() {
  Bool32 dump = 0;
  (void)CfgGetDefaultC(kCfgBool, "dumpLoadLog", &dump);
  if (dump) TheFileLoadTimingLog().Start("LoadTrace.txt");
  return kErrNone;
}
}  // namespace

const ZRStartStep kZRStartSteps[] = {
    {"diagnostics settings", DebugPrefs, false},
    {"event-structure registry", EventRegistry, true},
    {"event-structure run time", InitEventRefnumJars, true},
    {"OpenEngineResourceChain", OpenEngineResources, true},
    {"SetUpFolders", SetUpFolders, true},
    {"version check", CheckEngineVersions, true},
    {"TInitTextManager", TInitTextManager, true},
    {"manager texts", InstallManagerTexts, false},
    {"InitMenuMetrics", MenuMetrics, false},
    {"ThemeLoad", ThemeStart, false},
    {"visual styles", VisualStyles, false},
    {"InitAppColors", InitAppColors, true},
    {"SetDelayLoadDir", DelayLoadDir, false},
    {"utility window", CreateUtilityWindow, true},
    {"reference-object lists", RefObjRegistryInit, true},
    {"CheckAvailableDiskSpace", DiskSpace, true},
    {"ReadSpecialVersions", SpecialVersions, false},
    {"ReadStartupPreferences", StartupPreferences, true},
    {"CreateTempResFile", TempResFile, true},
    {"InitLinker", InitLinker, true},
    {"InitExec", InitExec, true},
    {"file refnums", InitFileRefNums, true},
    {"path display texts", PathTexts, false},
    {"InitFPImages", PanelImages, false},
    {"ResetExecGlobals", ExecGlobals, false},
    {"code generation support", CodeGeneration, false},
    {"physical units", Units, false},
    {"compatibility routine table", CompatTable, false},
    {"type manager", InitTypeManager, true},
    {"VI server reference objects", InitVIRefs, true},
    {"VI server nodes", VIServerNodes, false},
    {"trace tool", TraceToolInit, true},
    {"ApplyFileTypePolicy", ApplyFileTypePolicy, false},
    {"asynchronous socket jar", InitZRSocketJar, true},
    {"queue and notifier factories", InitMechFactories, true},
    {"missing VI names", MissingVINames, false},
    {"error-text mutex", CreateErrorTextMutex, true},
    {"load trace", LoadTrace, false},
    {"AutoLaunchVIs", AutoLaunchVIs, false},
};
const int32 kZRStartStepCount = int32(sizeof kZRStartSteps / sizeof kZRStartSteps[0]);

MgErr ZRInitMain(void) {
  // The steps read a few hundred preferences: they read one version of the
  // configuration file, looked at once instead of once for each.
  const CfgReadBatch preferences;
  for (int32 i = 0; i < kZRStartStepCount; ++i) {
    const ZRStartStep &step = kZRStartSteps[i];
    ZRNotifyStep(step.name);
    const MgErr err = step.run();
    if (err != kErrNone && step.stops) return err;
  }
  return kErrNone;
}

MgErr ZRStartupHandler(void) {
  const MgErr err = ZRInitMain();
  if (err == kErrNone) {
    CreateClipVI();
    gStarted = true;
  }
  MgStartResult(err);
  // The engine quits: the clients waiting for their starts get the error.
  ZRClientsStartFailed(err);
  return err;
}

bool ZRTakeStartedFlag(void) {
  const bool started = gStarted;
  gStarted = false;
  return started;
}

void ZRSetStepObserver(ZRStepObserver observer) { gObserver = observer; }

void ZRNotifyStep(const char *name) {
  if (gObserver) gObserver(name);
}
