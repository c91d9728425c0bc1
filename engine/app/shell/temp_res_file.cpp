// The temporary resource file: where the engine keeps copies of the code
// it loads (subroutines), so that they can be read back after the loaded
// file was closed. It is made in the process's private temporary folder by
// the start-up (or on first use where the engine was not started), named
// with the engine's per-process number, and removed at shutdown. Ids are
// handed out one after another from 1 and never reused in one run.
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/files.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/support.h"

namespace {
constexpr char kTempResFormat[] = "zrtl%ld.rsc";
constexpr int32 kTempResPermissions = 0600;
constexpr int32 kOpenForChange = 0;

ResRefnum gTempRes = 0;
Path gTempResPath = nullptr;
int32 gLastTempResId = 0;

// The file's path, NULL when it cannot be made.
Path TempResPath() {
  Path path = nullptr;
  uInt8 name[256];
  PPrintf(name, kTempResFormat, long(ProcessUniqueNumber()));
  if (FGetTempDir(&path) != kErrNone || FAppendName(path, name) != kErrNone) FDestroyPath(&path);
  return path;
}
}  // namespace

MgErr CreateTempResFile(ResRefnum *file) {
  if (file) *file = 0;
  if (!gTempRes) {
    Path path = TempResPath();
    if (!path) return kErrNotFound;
    MgErr err = RCreateFile(path, 1, kEngineCreator, kResTypePlain, FGetDefPerm(kTempResPermissions));
    if (err == kErrNone) err = ROpenFile(path, kOpenForChange, &gTempRes, nullptr, nullptr);
    if (err != kErrNone) {
      (void)FRemove(path);
      FDestroyPath(&path);
      gTempRes = 0;
      return err;
    }
    gTempResPath = path;
  }
  if (file) *file = gTempRes;
  return kErrNone;
}

int32 TempResFileNextId(void) { return ++gLastTempResId; }

void DisposeTempResFile(void) {
  if (gTempRes) {
    if (const MgErr err = RCloseFile(gTempRes)) DPrintf("error closing tmp zrsb resfile: %d", int(err));
  }
  gTempRes = 0;
  if (gTempResPath) {
    if (const MgErr err = FRemove(gTempResPath)) DPrintf("error deleting tmp zrsb resfile: %d", int(err));
  }
  FDestroyPath(&gTempResPath);
  gLastTempResId = 0;
}
