// The resources that belong with a loaded panel, and the steps that finish
// a panel heap after the VI's load: the font-size fix-up and the panel's
// own post-load step.
#include "objheap/heap/objheap_internal.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/panel_blink.h"
#include "zr/panel_core.h"
#include "zr/panel_load.h"
#include "zr/server.h"
#include "zr/vi.h"
#include "zr/vi_tags.h"

#define OH_SOURCE "instr"

namespace {
using namespace viinfo;

constexpr int32 kLoadErrorMenuPath = 31;

// The run-time menu path: a relative one is taken from the VI's folder.
// 0, or the load error.
int32 ReadRunTimeMenuPath(VI *vi, ResRefnum file) {
  Path stored = nullptr;
  const MgErr err = ReadFlatPath(file, FourCharTag("RTMP"), vi->rsrcId, &stored);
  if (err == kErrNoSuchRes) return 0;
  if (err) return kLoadErrorMenuPath;
  Path resolved = stored;
  if (!FIsAbsPath(stored)) {
    PathHolder folder(FEmptyPath(nullptr));
    resolved = FEmptyPath(nullptr);
    const bool sound = vi->path && folder.get() && resolved && FDirName(vi->path, folder.get()) == kErrNone &&
                       FAddPath(folder.get(), stored, resolved) == kErrNone;
    (void)FDestroyPath(&stored);
    if (!sound) {
      (void)FDestroyPath(&resolved);
      return kLoadErrorMenuPath;
    }
  }
  (void)FDestroyPath(&vi->runTimeMenuPath);
  vi->runTimeMenuPath = resolved;
  return 0;
}
}  // namespace

MgErr LoadFPHeapResources(ObjHeap heap) {
  VI *vi = ObjHeapOwnerVI(heap);
  if (!vi || vi->openResFile == 0) {
    OH_INTERNAL("Must have VI's file open before calling LoadFPHeapResources");
    return kErrArg;
  }
  const ResRefnum file = vi->openResFile;
  if (const MgErr err = LoadVIInfoResources(vi, 0)) return err;
  if (const MgErr err = LoadVIRetrievalInfo(vi)) return err;
  if (!VIIsRemoteCopy(vi)) {
    if (const int32 error = ReadRunTimeMenuPath(vi, file)) {
      SetLoadErrorUnlessSet(error);
      return kErrGeneric;
    }
  }
  if (!vi->printRecord) vi->printRecord = Detached(file, FourCharTag("PRT "), vi->rsrcId);
  // Tags that cannot be read cost the panel its tags, not its load.
  if (VITagsReadPanelTags(heap, file, vi->rsrcId) != kErrNone) OH_PRINTF("error Loading VI Tags");
  // Counted last, so that a panel whose load fails after all adds nothing.
  UpdateBlinkTimeRect(heap);
  return kErrNone;
}

MgErr FixUpPanelHeapAfterLoad(VI *vi) {
  ObjHeap heap = vi->fpHeap;
  if (!heap) return kErrNone;
  if ((*heap)->flags & kPanelHeapNeedsFixUp) OH_WARN("panel heap loaded with a pending fix-up");
  if (!((*heap)->flags & kPanelHeapCheckFontSizes)) return kErrNone;
  const MgErr err = PanelObjectOperation(heap, (*heap)->root, kPanelOpFontCheck);
  if (err == kErrNone) (*heap)->flags &= ~kPanelHeapCheckFontSizes;
  return err;
}

MgErr PanelPostLoadStep(VI *vi) {
  if (!vi->fpHeap) return kErrNone;
  return PanelObjectOperation(vi->fpHeap, (*vi->fpHeap)->root, kPanelOpPostLoad);
}

#undef OH_SOURCE
