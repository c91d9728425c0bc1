// The load-progress slot: one procedure and its data word at a time,
// installed by whoever shows the progress of a load (the linker's progress
// display between LoadProgressBegin and LoadProgressEnd) and asked by the
// loader for each file it loads and each folder it searches.
#include "zr/debug.h"
#include "zr/vi_search_path.h"

namespace {
LoadProgressProc gProc;
void *gData;
int32 gSilent;

int32 CallProc(int32 action, ConstPStr name, Path path, uInt32 linkClass) {
  return gProc ? gProc(gData, action, name, path, linkClass) : 1;
}
}  // namespace

int32 SetProgressProc(LoadProgressProc proc, void *data) {
  if (!proc || gProc) return 0;
  gProc = proc;
  gData = data;
  return 1;
}

void *ClearProgressProc(void) {
  if (!gProc) DAbort("double release on progress proc");
  void *data = gData;
  gProc = nullptr;
  gData = nullptr;
  return data;
}

int32 ProgressNote(ConstPStr name, Path path, uInt32 linkClass) {
  return CallProc(kLoadProgressLoading, name, path, linkClass);
}

int32 ProgressStep(ConstPStr name, Path path, uInt32 linkClass) {
  return CallProc(kLoadProgressSearching, name, path, linkClass);
}

void *LoadProgressState(void) { return gData; }

int32 LoadProgressCall(int32 action, ConstPStr name, Path path, uInt32 linkClass) {
  return CallProc(action, name, path, linkClass);
}

int32 LoadProgressSetSilent(int32 silent) {
  const int32 previous = gSilent;
  gSilent = silent;
  return previous;
}

int32 LoadProgressSilent(void) { return gSilent; }
