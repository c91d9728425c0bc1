// The application's main event procedure, installed on the root window by
// the start event. VIs cannot be loaded yet, so a document request is
// logged and its path released, and once the launch arguments are
// processed with no VI open the application asks to quit. VI records are
// made after the type manager starts (the clipboard VI first) and all
// disposed before it stops.
#include "data/type_heap/type_heap.h"
#include "zr/app.h"
#include "zr/codegen_target.h"
#include "zr/compat_table.h"
#include "zr/debug.h"
#include "zr/event_oracle.h"
#include "zr/event_struct.h"
#include "zr/events.h"
#include "zr/example_finder.h"
#include "zr/exec.h"
#include "zr/file_refnums.h"
#include "zr/find_vi_file.h"
#include "zr/linker.h"
#include "zr/manager.h"
#include "zr/path.h"
#include "zr/queues.h"
#include "zr/ref_objects.h"
#include "zr/run_time_routine_table.h"
#include "zr/trace_tool.h"
#include "zr/units.h"
#include "zr/vi.h"
#include "zr/vi_refs.h"
#include "zr/vi_run.h"
#include "zr/vi_search_path.h"
#include "zr/vi_server_nodes.h"
#include "zr/zr_async_socket.h"

namespace {

void DropDocument(WEventRec *event) {
  Path path = static_cast<Path>(event->GetPtr(kOpenDocPathOffset));
  char text[1024];
  FPathToCText(path, text, sizeof text);
  DPrintf("cannot open \"%s\": VIs cannot be loaded by this engine yet", text);
  FDestroyPath(&path);
}

// VI events carry the VI purge and the codes that runs of VIs post.
void HandleVIEvent(WEventRec *event) {
  if (event->GetI32(kVIEventCode) == kVIEventPurge)
    HandlePostedVIPurge(static_cast<VI *>(event->GetPtr(kVIEventObject)));
  else
    (void)HandleRunCode(event);
}
}  // namespace

int32 ZRMainEventProc(WEventRec *event, intptr_t refValue) {
  (void)refValue;
  switch (event->kind) {
    case kEvtStartUp: {
      ZRReadDebugPrefs();
      MgErr err = OpenEngineResources();
      if (err == kErrNone) {
        InstallPathTexts();
        (void)ReadWritePrefs(0);  // reading: a missing preference keeps its default
        err = EventOracle::Init();
        if (err == kErrNone) err = InitEventRefnumJars();
        if (err == kErrNone) err = RefObjRegistryInit();
        if (err == kErrNone) err = InitZRSocketJar();
        if (err == kErrNone) err = InitExec();
        if (err == kErrNone) err = InitFileRefNums();
        if (err == kErrNone) InitCodeGenSettings(1);
        if (err == kErrNone) err = InitLinker();
        if (err == kErrNone) err = InitVIRefs();
        if (err == kErrNone) InstallVIServerNodeProcs();
        if (err == kErrNone) CheckRoutineTable();
        if (err == kErrNone) err = InitTypeManager();
        if (err == kErrNone) err = TraceToolInit();
        if (err == kErrNone) UnitTableInit();
        if (err == kErrNone) InstallCompatTable();
        if (err == kErrNone) err = InitMechFactories();
        if (err == kErrNone) err = InitVISearchPath();
        if (err == kErrNone) err = SetUpFolders();
        ClearMissingVINames();
      }
      if (err == kErrNone) CreateClipVI();
      MgStartResult(err);
      break;
    }
    case kEvtShutDown:
      // Writing back at shut-down: nobody is left to tell, so the failure
      // goes to the debug output.
      if (MgErr err = ReadWritePrefs(1)) DPrintf("preferences not written back: %d", int(err));
      FinishVIRefs();  // open references hold their VIs
      DisposeAllVIs();
      RefObjRegistryShutdown();  // after the VIs whose refnums point at its records
      RemoveInstanceFiles();
      ClearMissingVINames();
      DisposeVISearchPath();
      DisposeSpecialDirs();
      ExampleFinderFinish();
      UninitMechFactories();  // relaunches the waiters still on run queues
      FinishExec();
      FinishFileRefNums();
      TraceToolFinish();
      DisposeEventRefnumJars();
      EventOracle::Uninit();
      DisposeZRSocketJar();
      RemoveCompatTable();
      DisposeTypeManager();
      UnitTableDispose();
      DisposeLinker();
      DisposeTempResFile();  // after the subroutines that kept copies in it
      CloseEngineResources();
      break;
    case kEvtOpenDocument:
      DropDocument(event);
      break;
    case kEvtLaunchArgsDone:
      // No VI window is open: with nothing to run, the application quits.
      if (MgStartedByLauncher() && WPostQuitRequest() != kErrNone) WQuit();
      break;
    case kEvtVIEvent:
      HandleVIEvent(event);
      break;
    case kEvtQuitRequest:
      WQuit();
      break;
    default:
      break;
  }
  return 0;
}
