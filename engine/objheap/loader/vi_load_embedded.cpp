// Loading a VI embedded in its caller's file: its bytes are written to a
// temporary instance file, loaded from there as if it lay beside its
// caller under its instance name, and the temporary file is removed once
// the load (which closes it) is over, whatever its outcome.
#include "objheap/heap/objheap_internal.h"
#include "zr/files.h"
#include "zr/find_vi_file.h"
#include "zr/vi.h"
#include "zr/vi_loader.h"

namespace {

// The load status the caller's load goes on with: a failed instance is
// left out (6), unless it failed for being saved by a newer engine.
int32 StatusForCaller(int32 status, MgErr err) {
  const bool loaded = status == kLoadStatusPresent || status == kLoadStatusLoaded;
  return !loaded && err != kErrNone && err != kErrVITooNew ? kLoadStatusGoOn : status;
}

}  // namespace

int32 LoadEmbeddedInstance(ResRefnum caller, Path callerPath, int32 instanceId, ConstPStr instanceName, VI **viOut,
                           MgErr *errOut) {
  MgErr err = kErrNone;
  VI *vi = nullptr;
  int32 status = kLoadStatusFailed;
  ResRefnum file = 0;
  Path temporary = nullptr;
  Path path = FEmptyPath(nullptr);
  if (!path || !callerPath || !instanceName) err = path ? kErrArg : kErrMemFull;
  if (err == kErrNone) err = FDirName(callerPath, path);
  if (err == kErrNone) err = FAppendName(path, instanceName);
  if (err == kErrNone) err = ExtractInstanceFile(caller, instanceId, 1, &file, &temporary);
  if (err == kErrNone) {
    status = LoadInstrument(path, kLoadFlagsEmbedded, instanceName, file, &vi, 0, &err);
    path = nullptr;  // the loader's, as is the file, which it closes
    if (FRemove(temporary) != kErrNone) DPrintf("could not remove the instance file of %p", instanceName);
    FDestroyPath(&temporary);
  }
  if (path) FDestroyPath(&path);
  if (viOut) *viOut = vi;
  if (errOut) *errOut = err;
  return StatusForCaller(status, err);
}
