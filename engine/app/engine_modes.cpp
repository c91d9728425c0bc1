// The engine-wide modes the loader consults: the open mode, whether
// dialogs may be shown at all, and whether the installation has a
// "corelib" folder (a run-time installation has none, and then searches
// report no progress). No dialog can be shown yet, so the engine starts
// in no-dialog mode.
#include "zr/files.h"
#include "zr/vi_search_path.h"

namespace {
int32 gOpenMode;
bool gNoDialogs = true;
bool gHasCoreLib = true;
}  // namespace

int32 AppOpenMode(void) { return gOpenMode; }
void SetAppOpenMode(int32 mode) { gOpenMode = mode; }
bool AppNoDialogMode(void) { return gNoDialogs; }
void SetAppNoDialogMode(bool on) { gNoDialogs = on; }
bool AppHasCoreLib(void) { return gHasCoreLib; }
void SetAppHasCoreLib(bool present) { gHasCoreLib = present; }

void RecordCoreLibPresence(void) {
  PathHolder corelib(FEmptyPath(nullptr));
  gHasCoreLib = corelib.get() && FGetSpecialDir(kSpecialDirCoreLib, corelib.get()) == kErrNone &&
                FExists(corelib.get()) == 2;
}
