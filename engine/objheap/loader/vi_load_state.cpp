// What every load shares: the load error code and its MgErr, the switch
// of the code messages, the file-closing procedure and the reading of a
// VI's resources.
#include "objheap/heap/objheap_internal.h"
#include "zr/linker_load.h"
#include "zr/memory.h"
#include "zr/panel_load.h"
#include "zr/vi.h"
#include "zr/vi_loader.h"

namespace {
bool gCodeMessages = true;
LoaderFileCloseProc gCloseProc = nullptr;
}  // namespace

MgErr LoadErrorToMgErr(int32 loadError) {
  switch (loadError) {
    case 0:
      return kErrNone;
    case viload::kLoadErrTooNew:
      return kErrVITooNew;
    case viload::kLoadErrTooOld:
      return kErrVITooOld;
    case viload::kLoadErrMemory:
      return kErrMemFull;
    default:
      return kErrVINotLoaded;
  }
}

void LoaderSetCodeMessages(bool on) { gCodeMessages = on; }
bool LoaderCodeMessages(void) { return gCodeMessages; }
void LoaderSetFileCloseProc(LoaderFileCloseProc proc) { gCloseProc = proc; }

namespace viload {

bool Fail(int32 loadError) {
  gZRLoadErrorCode = loadError;
  return false;
}

void CloseLoadFile(Load &load) {
  if (!load.fileOpen) return;
  load.fileOpen = false;
  if (load.vi) load.vi->openResFile = 0;
  if (load.flags & kLoadKeepFileOpen) return;  // the caller's
  // The linker looks for subroutines in its current VI file: a closed one
  // must not stay named there, where a later file could get its refnum.
  if (LinkCurrentVIFile() == load.file) LinkSetCurrentVIFile(0, nullptr);
  (void)(gCloseProc ? gCloseProc(load.file) : RCloseFile(load.file));
}

MgErr ReadDetached(ResRefnum file, uInt32 type, int32 id, UHandle *out) {
  *out = nullptr;
  UHandle h = nullptr;
  MgErr err = RGet(file, type, id, &h);
  if (err != kErrNone) return err;
  err = RDetach(h);
  if (err != kErrNone) {
    (void)RRelease(h);
    return err;
  }
  *out = h;
  return kErrNone;
}

}  // namespace viload
