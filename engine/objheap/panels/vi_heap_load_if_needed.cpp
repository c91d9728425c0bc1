// Loading a VI's panel heap when the panel is first needed: the VI's file
// is found again when it is not open, the heap read from it, fixed up and
// given its post-load step.
#include "objheap/heap/objheap_internal.h"
#include "zr/files.h"
#include "zr/find_vi_file.h"
#include "zr/panel_load.h"
#include "zr/vi.h"

namespace {
constexpr int32 kPanelErrorBase = 2;

// Opens the VI's file found by its path: 0, or the error base.
MgErr OpenVIFile(VI *vi, ResRefnum *file) {
  if (!vi->path) return kPanelErrorBase;
  PathHolder path(FEmptyPath(nullptr));
  if (!path.get() || FPathCpy(path.get(), vi->path) != kErrNone) return kPanelErrorBase;
  int32 inLibrary = 0;
  const uInt32 type = vi->kind == kVIKindControl ? kResTypeControl : kResTypeVI;
  const int32 found = FindVIFile(path.get(), VIName(vi), type, 1, file, &inLibrary);
  return found == kFindFound || found == kFindFoundHere ? kErrNone : kPanelErrorBase;
}
}  // namespace

MgErr LoadFPHeapIfNeeded(VI *vi) {
  if (vi->fpHeap) return kErrNone;
  const bool open = vi->openResFile != 0;
  if (!open) {
    ResRefnum file = 0;
    if (const MgErr err = OpenVIFile(vi, &file)) return err;
    vi->openResFile = file;
  }
  int32 status = 0;
  MgErr err = LoadVIHeap(vi, kObjHeapFrontPanel, vi->rsrcId, vi->openResFile, kPanelErrorBase, &status);
  if (!open) {
    (void)RCloseFile(vi->openResFile);
    vi->openResFile = 0;
  }
  if (!err) err = FixUpPanelHeapAfterLoad(vi);
  if (!err) err = PanelPostLoadStep(vi);
  return err;
}
