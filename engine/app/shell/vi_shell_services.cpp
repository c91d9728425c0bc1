// The shell's services to the VI records: the clipboard VI made at start-up
// and every VI disposed at shutdown, finding a VI by name, the quit that
// follows the last closed panel, the preference switches new VIs take
// flags from and the switch that opens panels automatically.
#include "zr/app.h"
#include "zr/app_file.h"
#include "zr/debug.h"
#include "zr/linker.h"
#include "zr/manager.h"
#include "zr/quit.h"
#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

VI *gClipVI;

namespace {
bool gNewVIFlag2Switch;
bool gPanelScaling;
bool gAutoOpenPanels = true;
constexpr int32 kClipVINameList = 301;
constexpr int32 kClipVINameItem = 3;
}  // namespace

void CreateClipVI(void) {
  uInt8 name[256] = {0};
  const ResRefnum chain = EngineResChain();
  const bool named = chain && RGetIndString(chain, name, kClipVINameList, kClipVINameItem) == kErrNone;
  gClipVI = NewVICore(kVIKindClipboard, named ? name : nullptr, 0, 0);
  if (gClipVI) gClipVI->viFlags |= kVIClipboard;
  else DWarn("Could not create gClipVI");
}

void DisposeAllVIs(void) {
  if (gClipVI) (void)CloseInstrument(gClipVI, 0, 0, 1);
  gClipVI = nullptr;
  CleanUpTestSet(0);
}

VI *FindVIByName(ConstPStr name) {
  if (!name) return nullptr;
  for (VI *vi = TestSetHead(); vi; vi = vi->next)
    if (PStrCaseCmp(VIName(vi), name) == 0) return vi;
  // VIs that are linked but not listed (subVIs of kinds kept off the list)
  // are found through their public names.
  return LinkFindVIByName(name);
}

int32 QuitWhenLastVIClosed(void) {
  if (AnyVIPanelOpen()) return 1;
  if (gClipVI && gClipVI->panelWindow) WHide(gClipVI->panelWindow);
  if (MgAutomationStart()) return 1;
  if (MgStartedByLauncher()) return PostQuitAfterLastVI();
  return 0;
}

bool PrefNewVIFlag2Switch(void) { return gNewVIFlag2Switch; }
bool PrefPanelScaling(void) { return gPanelScaling; }
void SetPrefNewVIFlag2Switch(bool on) { gNewVIFlag2Switch = on; }
void SetPrefPanelScaling(bool on) { gPanelScaling = on; }
bool PrefAutoOpenPanels(void) { return gAutoOpenPanels; }
void SetPrefAutoOpenPanels(bool on) { gAutoOpenPanels = on; }
