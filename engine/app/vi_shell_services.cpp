// The shell's services to the VI records: finding a VI by name, the quit
// that follows the last closed panel, and the preference switches new VIs
// take flags from.
#include "zr/app.h"
#include "zr/app_file.h"
#include "zr/linker.h"
#include "zr/manager.h"
#include "zr/resources.h"
#include "zr/vi.h"

VI *gClipVI;

namespace {
bool gNewVIFlag2Switch;
bool gPanelScaling;
}  // namespace

VI *FindVIByName(ConstPStr name) {
  if (void *vi = LinkFindPublic(name, kResTypeVI)) return static_cast<VI *>(vi);
  return static_cast<VI *>(LinkFindPublic(name, kResTypeControl));
}

void QuitWhenLastVIClosed(void) {
  for (VI *vi = TestSetHead(); vi; vi = vi->next)
    if (vi != gClipVI && vi->panelWindow) return;
  if (IsBuiltApp() && MgStartedByLauncher() && WPostQuitRequest() != kErrNone) WQuit();
}

bool PrefNewVIFlag2Switch(void) { return gNewVIFlag2Switch; }
bool PrefPanelScaling(void) { return gPanelScaling; }
void SetPrefNewVIFlag2Switch(bool on) { gNewVIFlag2Switch = on; }
void SetPrefPanelScaling(bool on) { gPanelScaling = on; }
