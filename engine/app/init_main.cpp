// The application's start-up: the start event runs the start steps in
// table order; the first error of a step that stops ends the start.
#include "app/init_main.h"
#include "data/type_heap/type_heap.h"
#include "zr/app.h"
#include "zr/codegen_target.h"
#include "zr/compat_table.h"
#include "zr/event_oracle.h"
#include "zr/event_struct.h"
#include "zr/exec.h"
#include "zr/find_vi_file.h"
#include "zr/linker.h"
#include "zr/manager.h"
#include "zr/queues.h"
#include "zr/ref_objects.h"
#include "zr/run_time_routine_table.h"
#include "zr/special_folders.h"
#include "zr/trace_tool.h"
#include "zr/units.h"
#include "zr/vi_refs.h"
#include "zr/vi_search_path.h"
#include "zr/vi_server_nodes.h"
#include "zr/zr_async_socket.h"

namespace {
// Drives start-up from one table of named functions. Initialisers that report no error are wrapped
// in small adapters, so that they fit the table's signature. The runner tells the observer each
// step's name and then calls the step; the handler around it makes the clipboard VI after a
// successful run and passes the result on in either case.
ZRStepObserver gObserver = nullptr;

MgErr DebugPrefs() {
  ZRReadDebugPrefs();
  return kErrNone;
}

MgErr PathTexts() {
  InstallPathTexts();
  return kErrNone;
}

MgErr Preferences() {
  (void)ReadWritePrefs(0);  // reading: a missing preference keeps its default
  return kErrNone;
}

MgErr EventRegistry() { return EventOracle::Init(); }

MgErr CodeGeneration() {
  InitCodeGenSettings(1);
  return kErrNone;
}

MgErr VIServerNodes() {
  InstallVIServerNodeProcs();
  return kErrNone;
}

MgErr RoutineTable() {
  CheckRoutineTable();
  return kErrNone;
}

MgErr Units() {
  UnitTableInit();
  return kErrNone;
}

MgErr CompatTable() {
  InstallCompatTable();
  return kErrNone;
}

MgErr MissingVINames() {
  ClearMissingVINames();
  return kErrNone;
}
}  // namespace

// The last field is true where an error ends the start; the rows with false are adapters that
// always return kErrNone. Row order is run order: if InitExec fails, the eight rows above it have
// run and InitLinker onwards do not.
const ZRStartStep kZRStartSteps[] = {
    {"diagnostics settings", DebugPrefs, false},
    {"OpenEngineResourceChain", OpenEngineResources, true},
    {"path display texts", PathTexts, false},
    {"ReadStartupPreferences", Preferences, false},
    {"event-structure registry", EventRegistry, true},
    {"event-structure run time", InitEventRefnumJars, true},
    {"reference-object lists", RefObjRegistryInit, true},
    {"asynchronous socket jar", InitZRSocketJar, true},
    {"InitExec", InitExec, true},
    {"code generation support", CodeGeneration, false},
    {"InitLinker", InitLinker, true},
    {"VI server reference objects", InitVIRefs, true},
    {"VI server nodes", VIServerNodes, false},
    {"routine table check", RoutineTable, false},
    {"type manager", InitTypeManager, true},
    {"trace tool", TraceToolInit, true},
    {"physical units", Units, false},
    {"compatibility routine table", CompatTable, false},
    {"queue and notifier factories", InitMechFactories, true},
    {"VI search path", InitVISearchPath, true},
    {"SetUpFolders", SetUpFolders, true},
    {"missing VI names", MissingVINames, false},
};
const int32 kZRStartStepCount = int32(sizeof kZRStartSteps / sizeof kZRStartSteps[0]);

// Steps that ran before a failing one are not undone here.
MgErr ZRInitMain(void) {
  for (int32 i = 0; i < kZRStartStepCount; ++i) {
    const ZRStartStep &step = kZRStartSteps[i];
    // Notified before the call, so after a stopped start the last name the observer got is the
    // failing step's.
    ZRNotifyStep(step.name);
    const MgErr err = step.run();
    if (err != kErrNone && step.stops) return err;
  }
  return kErrNone;
}

MgErr ZRStartupHandler(void) {
  const MgErr err = ZRInitMain();
  // VI records need the type manager, which a start that ended early may not have reached.
  if (err == kErrNone) CreateClipVI();
  MgStartResult(err);
  return err;
}

// Holds one observer: a new one replaces the last, and null turns notification off. Set it before
// the start to see the first step.
void ZRSetStepObserver(ZRStepObserver observer) { gObserver = observer; }

void ZRNotifyStep(const char *name) {
  if (gObserver) gObserver(name);
}
