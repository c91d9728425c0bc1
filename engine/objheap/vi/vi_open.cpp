// Opening a VI by path (OpenInstrument): the file is asked of the user
// when no path is given and must be a VI file; then the VI in memory of
// the file's name is opened, else the VI loaded from the file by the
// linker; run when it asks to be or the caller says so. The switches it
// changes for its own work are restored before it returns.
#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/app_file.h"
#include "zr/editor.h"
#include "zr/find_vi_file.h"
#include "zr/linker_load.h"
#include "zr/panel_windows.h"
#include "zr/resources.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/window_ops.h"

#define OH_SOURCE "instr"

namespace {
constexpr uInt32 kTemplateFileType = FourCharTag("sVIN");
constexpr uInt32 kControlTemplateFileType = FourCharTag("sVCC");

bool gLoadingTemplatesAsTemplates;

// The VI of the path's file name, in memory (*found) or loaded; NULL when
// none resulted.
VI *LoadByName(Path path, int32 flags, Bool32 *found) {
  uInt8 name[256];
  VI *vi = nullptr;
  if (FNamePtr(path, name) != kErrNone || !LinkLoadVIByName(name, path, &vi, flags, found, nullptr)) return nullptr;
  return vi;
}

// The file to open: the user is asked for one when no path is given; a
// path that names no VI, control or template file gives none (and is
// disposed). *type is the file's type when a given path was checked, 0
// when the user chose the file. The type is asked once: the three kinds
// accepted are matched against that one answer.
Path VIFileToOpen(Path file, uInt32 *type) {
  *type = 0;
  if (!file) {
    file = FEmptyPath(nullptr);
    if (file && AskUserToFindVIFile(file, kResTypeVI, nullptr) != kFindFound) FDestroyPath(&file);
    return file;
  }
  uInt32 actual = 0;
  if (VIFileType(file, &actual) == kErrNone)
    for (uInt32 wanted : {kFindAnyVIType, kTemplateFileType, kControlTemplateFileType})
      if (VIFileTypeMatches(wanted, actual)) {
        *type = actual;
        return file;
      }
  FDestroyPath(&file);
  return nullptr;
}

// The VI is to run: the caller asks for it, or the VI runs when opened and
// the caller only opens it. It runs once its panel heap is loaded.
bool RunAsked(const VI *vi, int32 flags) {
  if (flags & kOpenNeverRun) return false;
  return (!(flags & kOpenShowFront) && (vi->viFlags & kVIRunWhenOpened)) || (flags & kOpenRun);
}

// Runs the VI; a VI run with its panel closed is held until the run ends.
void RunOpenedVI(VI *vi, int32 flags) {
  const bool panelClosed = vi->panelWindow == 0;
  if (panelClosed) (void)SetPurgeability(vi, 0);
  if (RunVI(vi, flags & kOpenRemote) != kErrNone) {
    // A run that did not start has no end to release the hold.
    if (panelClosed) (void)SetPurgeability(vi, 1);
    return;
  }
  CleanupProcPtr whenFinished = panelClosed ? AutoRunDoneRelease
                               : (flags & kOpenClosePanelAfterRun) ? AutoRunDoneClosePanel
                                                                    : nullptr;
  if (whenFinished && CleanupTblAdd(vi, whenFinished, reinterpret_cast<UPtr>(vi)) != kErrNone && panelClosed)
    (void)SetPurgeability(vi, 1);  // nothing would release it
}
}  // namespace

MgErr OpenInstrument(Path *path, VI **out, int32 flags) {
  VI *vi = nullptr;
  Path file = path ? *path : nullptr;
  if (path) *path = nullptr;
  const bool wasTemplateMode = gLoadingTemplatesAsTemplates;
  const bool wasAutoOpen = PrefAutoOpenPanels();
  // A quiet open shows the progress of its load itself.
  const int32 progress = (flags & kOpenQuiet) && !(flags & kOpenNoProgress) ? LoadProgressBegin() : 0;
  uInt32 type = 0;
  file = VIFileToOpen(file, &type);
  if (file) {
    if (!gLoadingTemplatesAsTemplates) {
      if (!type && VIFileType(file, &type) != kErrNone)
        OH_INTERNAL("Could not get file type in OpenInstrument");
      else if (type == kTemplateFileType)
        gLoadingTemplatesAsTemplates = true;
    }
    if (!(flags & kOpenQuiet) && !IsBuiltApp() && !gLoadingTemplatesAsTemplates) RecentFilesAdd(file);
    Bool32 found = 0;
    vi = LoadByName(file, flags, &found);
    // A VI that is to run opens no panels by itself for the rest of the open.
    const bool run = vi && RunAsked(vi, flags);
    if (run) SetPrefAutoOpenPanels(false);
    // A VI that was in memory already opens its panel here; the load opens
    // the panel of a VI it loads.
    if (vi && found && vi->path && (flags & kOpenPanel))
      (void)OpenFrontPanel(vi, 0, (flags & kOpenNoSubpanelAlert) ? 0 : 1, 1);
    if (run && vi->fpHeap) RunOpenedVI(vi, flags);
    if (vi && (flags & kOpenShowFront) && vi->panelWindow) WBringToFront(vi->panelWindow);
    FDestroyPath(&file);
  }
  gLoadingTemplatesAsTemplates = wasTemplateMode;
  SetPrefAutoOpenPanels(wasAutoOpen);
  LoadProgressEnd(progress);
  if (out) *out = vi;
  return vi ? kErrNone : kErrNotFound;
}

#undef OH_SOURCE
