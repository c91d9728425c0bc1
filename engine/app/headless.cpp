// Documents and top-level VIs opened without a display: they run whatever
// their own setting and close their panel when the run ends, so the end
// of the last run quits; one that could not be opened or does not start
// is reported on standard error, noted for the exit status and, when it
// is in memory, closed at once (nobody would close a window nobody sees).
// A VI library given as a document that cannot be opened is reported and
// noted the same way.
#include <cstdio>

#include "platform/debug_output.h"
#include "zr/app.h"
#include "zr/errors.h"
#include "zr/exit_status.h"
#include "zr/headless.h"
#include "zr/path.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
constexpr int32 kFileTextMax = 1024;

void Report(const char *what, const char *file, MgErr err) {
  char line[kFileTextMax + 64];
  snprintf(line, sizeof line, "%s \"%s\": error %d", what, file, int(err));
  platform::DebugOutputLine(line);
}

// The VI did not start. Its run's end is handled on this (the main)
// thread, after the open returned: a VI that started is still running.
bool DidNotStart(const VI *vi) { return !ExecStateIsRunning(vi->execState); }
}  // namespace

bool RunsHeadless(void) { return true; }

int32 HeadlessOpenFlags(int32 flags) { return RunsHeadless() ? flags | kOpenRun | kOpenClosePanelAfterRun : flags; }

MgErr OpenShellLibrary(Path library, int32 flags) {
  const MgErr err = OpenLibraryTopLevelVIs(library, flags);
  if (err != kErrNone && err != kErrCancelled) {
    char file[kFileTextMax] = "";
    if (library) (void)FPathToCText(library, file, sizeof file);
    Report("cannot open", file, err);
    NoteExitFailure(kExitOpenFailed, err);
  }
  return err;
}

MgErr OpenShellVI(Path *path, VI **out, int32 flags) {
  char file[kFileTextMax] = "";
  if (path && *path) (void)FPathToCText(*path, file, sizeof file);
  VI *vi = nullptr;
  const MgErr err = OpenInstrument(path, &vi, HeadlessOpenFlags(flags));
  if (err != kErrNone) {
    Report("cannot open", file, err);
    NoteExitFailure(kExitOpenFailed, err);
  } else if (RunsHeadless() && vi && DidNotStart(vi)) {
    const MgErr runErr = VINotRunningError(vi);
    Report("cannot run", file, runErr);
    NoteExitFailure(kExitOpenFailed, runErr);
    (void)CloseInstrument(vi, 0, 0, 1);
    CloseAllDisposableVIs(0);
    vi = nullptr;
  }
  if (out) *out = vi;
  return err;
}
