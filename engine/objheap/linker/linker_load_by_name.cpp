// Opening a VI by name and path: the VI in memory of that name, else its
// file loaded with everything it calls. A load the user stopped leaves
// nothing of itself behind.
#include "objheap/heap/objheap_internal.h"
#include "zr/find_vi_file.h"
#include "zr/linker_load.h"
#include "zr/panel_windows.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_search_path.h"

namespace {
constexpr int32 kAlertTemplateInMemory = 13;
// Open modes: 1 VIs open for running only; 2 and 3 while templates load.
enum : int32 { kOpenModeRunOnly = 1, kOpenModeRenumber = 2, kOpenModeTemplates = 3 };

// The folder of the top-level VI becomes the path's for the time of the
// load; the previous one comes back afterwards.
class TopVIFolderScope {
 public:
  explicit TopVIFolderScope(Path path) {
    if (FGetSpecialDir(kSpecialDirTopVI, previous_.get()) != kErrNone) FDestroyPath(previous_.out());
    PathHolder folder(FEmptyPath(nullptr));
    if (path && folder.get() && FIsAbsPath(path) && FDirName(path, folder.get()) == kErrNone)
      (void)FSetTopVIDir(folder.get());
  }
  ~TopVIFolderScope() { (void)FSetTopVIDir(previous_.get()); }
  TopVIFolderScope(const TopVIFolderScope &) = delete;
  TopVIFolderScope &operator=(const TopVIFolderScope &) = delete;

 private:
  PathHolder previous_{FEmptyPath(nullptr)};
};

// The VI in memory: its panel opens when asked (unless the caller opens
// it itself, having asked whether it was found).
void OpenFound(VI *vi, int32 flags, bool callerOpens) {
  if (!(flags & kLoadOpenPanel) || callerOpens) return;
  if (VIIsTemplate(vi) && AppOpenMode() != kOpenModeRunOnly) objheap::LinkLoadAlert(kAlertTemplateInMemory, VIName(vi));
  (void)OpenFrontPanel(vi, 0, 1, 1);
}

// A stopped load: the VI it made goes (its panel first), and every VI
// that can go with it.
void DisposeStoppedLoad(VI *vi) {
  if (vi) {
    if (vi->fpHeap && vi->panelWindow) ClosePanelWindow(vi->fpHeap);
    DisposeInstrument(vi, 1);
  }
  CloseAllDisposableVIs(0);
}
}  // namespace

int32 LinkLoadVIByName(ConstPStr name, Path path, VI **out, int32 flags, Bool32 *found, MgErr *err) {
  if (out) *out = nullptr;
  if (found) *found = 0;
  if (err) *err = kErrNone;
  int32 started = 0;
  if (!(flags & kLoadNoProgress)) {
    started = LoadProgressBegin();
    // Inside another load's progress: that progress may say to stop.
    if (!started && LoadProgressState() && AppHasCoreLib()) {
      const int32 answer = LoadProgressCall(kLoadProgressSearching, nullptr, nullptr, kLinkVI);
      if (answer == kLoadStatusStop || answer == kLoadStatusGoOn) return 0;
    }
  }
  const ResRefnum outerFile = LinkCurrentVIFile();
  const Path outerPath = LinkCurrentVIPath();
  LinkSetCurrentVIFile(0, nullptr);
  int32 status = kLoadStatusPresent;
  VI *vi = nullptr;
  {
    TopVIFolderScope folder(path);
    vi = LinkFindVIByName(name);
    if (vi) {
      if (found) *found = 1;
      OpenFound(vi, flags, found != nullptr);
    } else {
      ClearMissingVINames();
      status = LinkLoadVIFromFile(name, nullptr, kFindAnyVIType, path, kLinkNone, nullptr, flags, err);
      vi = LinkFindVIByName(name);
      if (vi && AppOpenMode() == kOpenModeTemplates && VIIsTemplate(vi)) SetAppOpenMode(kOpenModeRenumber);
      ClearMissingVINames();
    }
  }
  LoadProgressEnd(started);
  LinkSetCurrentVIFile(outerFile, outerPath);
  if (status == kLoadStatusStop) {
    DisposeStoppedLoad(vi);
    vi = nullptr;
  }
  if (AppOpenMode() == kOpenModeRenumber) {
    RenumberTemplateInstances();
    SetAppOpenMode(0);
  }
  if (vi) PropagatePriority(vi);
  if (out) *out = vi;
  return vi ? 1 : 0;
}
