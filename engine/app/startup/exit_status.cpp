// The exit status recorder: the first failure noted wins; the status is 1
// once any was noted. Written from the main thread and from execution
// threads that report a failed run, read once the main loop has ended.
#include <mutex>

#include "zr/exit_status.h"

namespace {
std::mutex gLock;
ExitFailure gFirst = kExitNoFailure;
MgErr gFirstError = kErrNone;
}  // namespace

void NoteExitFailure(ExitFailure kind, MgErr err) {
  if (kind == kExitNoFailure) return;
  std::lock_guard<std::mutex> hold(gLock);
  if (gFirst != kExitNoFailure) return;
  gFirst = kind;
  gFirstError = err;
}

ExitFailure FirstExitFailure(MgErr *err) {
  std::lock_guard<std::mutex> hold(gLock);
  if (err) *err = gFirstError;
  return gFirst;
}

int32 RunExitStatus(void) {
  MgErr err = kErrNone;
  switch (FirstExitFailure(&err)) {
    case kExitNoFailure:
      return 0;
    case kExitInterrupted:
      return 128 + err;
    default:
      return 1;
  }
}

void ResetExitStatus(void) {
  std::lock_guard<std::mutex> hold(gLock);
  gFirst = kExitNoFailure;
  gFirstError = kErrNone;
}
