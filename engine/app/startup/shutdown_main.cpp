// The application's shutdown: the shutdown event runs the finish steps in
// table order, taking the subsystems down roughly in the reverse order of
// their start. Every step tolerates a subsystem that never started.
#include "app/startup/fp_images.h"
#include "app/startup/init_main.h"
#include "zr/colors.h"
#include "data/type_heap/type_heap.h"
#include "manager/output/string_output.h"
#include "zr/app.h"
#include "app/compat/compat_table.h"
#include "zr/debug.h"
#include "zr/error_text.h"
#include "zr/event_oracle.h"
#include "zr/event_struct.h"
#include "app/shell/example_finder.h"
#include "zr/exec.h"
#include "zr/file_refnums.h"
#include "zr/find_vi_file.h"
#include "zr/special_folders.h"
#include "zr/linker.h"
#include "zr/look.h"
#include "zr/queues.h"
#include "zr/ref_objects.h"
#include "app/shell/trace_tool.h"
#include "zr/units.h"
#include "zr/vi.h"
#include "zr/vi_refs.h"
#include "zr/startup_prefs.h"
#include "zr/vi_search_path.h"
#include "zr/zr_async_socket.h"

namespace {
// Writing back at shutdown: nobody is left to tell, so the failure goes to
// the debug output.
void SaveSessionSettings() {
  if (MgErr err = ReadWritePrefs(1)) DPrintf("preferences not written back: %d", int(err));
}

void EventRegistry() { EventOracle::Uninit(); }

void SpecialFolders() { (void)DisposeSpecialDirs(); }

void LoadTrace() { TheFileLoadTimingLog().Stop(); }
}  // namespace

const ZRFinishStep kZRFinishSteps[] = {
    {"ClearErrorMaps", ClearErrorMaps},
    {"load trace", LoadTrace},
    {"VI server reference objects", FinishVIRefs},  // open references hold their VIs
    {"VIs", DisposeAllVIs},
    {"utility window", ClearUtilityWindow},
    {"recent files", RecentFilesClear},
    {"reference-object lists", RefObjRegistryShutdown},  // after the VIs whose refnums point at its records
    {"instance files", RemoveInstanceFiles},
    {"missing VI names", ClearMissingVINames},
    {"VI search path", DisposeVISearchPath},
    {"startup preferences", FreeStartupPreferences},
    {"panel images", ReleaseFPImages},
    {"example finder", ExampleFinderFinish},
    {"queue and notifier factories", UninitMechFactories},  // relaunches the waiters still on run queues
    {"FinishExec", FinishExec},
    {"file refnums", FinishFileRefNums},
    {"trace tool", TraceToolFinish},
    {"event-structure run time", DisposeEventRefnumJars},
    {"event-structure registry", EventRegistry},
    {"asynchronous socket jar", DisposeZRSocketJar},
    {"compatibility routine table", RemoveCompatTable},
    {"type manager", DisposeTypeManager},
    {"physical units", UnitTableDispose},
    {"linker", DisposeLinker},
    {"temporary resource file", DisposeTempResFile},  // after the subroutines that kept copies in it
    {"colour tables", DDisposeAppColors},  // they live in the zones, which the manager's end takes down
    {"manager texts", DisposeManagerTexts},
    {"CloseEngineResourceChain", CloseEngineResources},
    {"special folders", SpecialFolders},
    {"ThemeUnload", ThemeUnload},
    {"error-text mutex", DestroyErrorTextMutex},
};
const int32 kZRFinishStepCount = int32(sizeof kZRFinishSteps / sizeof kZRFinishSteps[0]);

void ZRShutdownMain(void) {
  for (int32 i = 0; i < kZRFinishStepCount; ++i) {
    ZRNotifyStep(kZRFinishSteps[i].name);
    kZRFinishSteps[i].run();
  }
}

// After a failed start nothing the user changed is written back.
void ZRShutdownHandler(void) {
  if (ZRTakeStartedFlag()) {
    ZRNotifyStep("SaveSessionSettings");
    SaveSessionSettings();
  }
  ZRShutdownMain();
}
