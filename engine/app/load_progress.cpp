// The load-progress callback: one at a time, installed by whoever shows
// the progress of a load (the linker's progress dialog), asked by the
// loader for each file it loads and each folder it searches.
#include "zr/vi_search_path.h"

namespace {
LoadProgressProc gProc;
void *gState;
int32 gSilent;
}  // namespace

MgErr LoadProgressInstall(LoadProgressProc proc, void *state) {
  if (!proc) return kErrArg;
  if (gProc) return kErrArg;
  gProc = proc;
  gState = state;
  return kErrNone;
}

void LoadProgressRemove(void) {
  gProc = nullptr;
  gState = nullptr;
}

void *LoadProgressState(void) { return gState; }

int32 LoadProgressCall(int32 action, ConstPStr name, Path path, uInt32 linkClass) {
  return gProc ? gProc(gState, action, name, path, linkClass) : 1;
}

int32 LoadProgressSetSilent(int32 silent) {
  const int32 previous = gSilent;
  gSilent = silent;
  return previous;
}

int32 LoadProgressSilent(void) { return gSilent; }
