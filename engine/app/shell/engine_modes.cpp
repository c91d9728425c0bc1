// The engine-wide modes the loader and the panel windows consult: the open
// mode, whether dialogs may be shown at all, whether the user is asked for
// missing VIs, whether the installation has a "corelib" folder (a run-time
// installation has none, and then searches report no progress), and
// whether panels of kind 7 are shown. No dialog can be shown yet, so the
// engine starts in no-dialog mode.
#include "zr/vi_search_path.h"

namespace {
int32 gOpenMode;
bool gNoDialogs = true;
bool gHasCoreLib = true;
bool gShowOtherKindPanels;
bool gSuppressMissingVIDialog;
}  // namespace

int32 AppOpenMode(void) { return gOpenMode; }
void SetAppOpenMode(int32 mode) { gOpenMode = mode; }
bool AppNoDialogMode(void) { return gNoDialogs; }
void SetAppNoDialogMode(bool on) { gNoDialogs = on; }
bool AppShowsOtherKindPanels(void) { return gShowOtherKindPanels; }
void SetAppShowsOtherKindPanels(bool on) { gShowOtherKindPanels = on; }
bool AppHasCoreLib(void) { return gHasCoreLib; }
void SetAppHasCoreLib(bool present) { gHasCoreLib = present; }
bool AppSuppressesMissingVIDialog(void) { return gSuppressMissingVIDialog; }
void SetAppSuppressesMissingVIDialog(bool on) { gSuppressMissingVIDialog = on; }
