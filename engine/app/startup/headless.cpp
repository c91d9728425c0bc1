// Documents and top-level VIs opened without a display: they run whatever
// their own setting and close their panel when the run ends, so the end
// of the last run quits; one that could not be opened or does not start
// is reported on standard error (one line: the file, the error code and
// its text, and why its load failed when it did), noted for the exit
// status and, when it is in memory, closed at once (nobody would close a
// window nobody sees).
// A VI library given as a document that cannot be opened is reported and
// noted the same way.
#include "zr/headless.h"

#include <string>

#include "platform/display/display_headless.h"
#include "platform/process/debug_output.h"
#include "platform/window/desktop.h"
#include "zr/app.h"
#include "zr/error_text.h"
#include "zr/errors.h"
#include "zr/exit_status.h"
#include "zr/path.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
constexpr int32 kFileTextMax = 1024;

// The load-failure texts gathered while OpenShellVI opens a VI (loads run
// on the thread that opens); null when no open is gathering.
thread_local std::string *tLoadFailures = nullptr;

// Gathers the load failures of one open, and writes those that joined no
// report as lines of their own when it ends.
class LoadFailureGathering {
 public:
  LoadFailureGathering() : outer_(tLoadFailures) { tLoadFailures = &texts_; }
  ~LoadFailureGathering() {
    tLoadFailures = outer_;
    if (!texts_.empty()) platform::DebugOutputLine(texts_.c_str());
  }
  LoadFailureGathering(const LoadFailureGathering &) = delete;
  LoadFailureGathering &operator=(const LoadFailureGathering &) = delete;
  // The texts gathered so far, handed over once.
  std::string Take() {
    std::string taken;
    taken.swap(texts_);
    return taken;
  }

 private:
  std::string *outer_;
  std::string texts_;
};

// The VI did not start. Its run's end is handled on this (the main)
// thread, after the open returned: a VI that started is still running.
bool DidNotStart(const VI *vi) { return !ExecStateIsRunning(vi->execState); }
}  // namespace

void ReportFailureLine(const char *what, const char *file, MgErr err, const std::string &cause) {
  char suffix[300];
  ErrorTextSuffix(err, suffix, int32(sizeof suffix));
  std::string line = std::string(what) + " \"" + file + "\": error " + std::to_string(err) + suffix;
  if (!cause.empty()) line += "; " + cause;
  platform::DebugOutputLine(line.c_str());
}

void ReportUnopenableArgument(const char *argument, MgErr err, const char *why) {
  ReportFailureLine("cannot open", argument, err, why);
  NoteExitFailure(kExitOpenFailed, err);
}

void ReportRunErrorLine(const char *message) { platform::DebugOutputLine(message); }

void ReportLoadFailure(const char *text) {
  if (!text || !text[0]) return;
  if (!tLoadFailures) {
    platform::DebugOutputLine(text);
    return;
  }
  if (!tLoadFailures->empty()) *tLoadFailures += "; ";
  *tLoadFailures += text;
}

// Headless unless the desktop is shown on a display with a screen (X11):
// then VIs open as their settings say and panels stay until closed.
bool RunsHeadless(void) {
  platform::Display *display = platform::DesktopDisplay();
  return !display || dynamic_cast<platform::HeadlessDisplay *>(display) != nullptr;
}

int32 HeadlessOpenFlags(int32 flags) { return RunsHeadless() ? flags | kOpenRun | kOpenClosePanelAfterRun : flags; }

MgErr OpenShellLibrary(Path library, int32 flags) {
  const MgErr err = OpenLibraryTopLevelVIs(library, flags);
  if (err != kErrNone && err != kErrCancelled) {
    char file[kFileTextMax] = "";
    if (library) (void)FPathToCText(library, file, sizeof file);
    ReportFailureLine("cannot open", file, err);
    NoteExitFailure(kExitOpenFailed, err);
  }
  return err;
}

MgErr OpenShellVI(Path *path, VI **out, int32 flags) {
  char file[kFileTextMax] = "";
  if (path && *path) (void)FPathToCText(*path, file, sizeof file);
  VI *vi = nullptr;
  LoadFailureGathering loadFailures;
  const MgErr err = OpenInstrument(path, &vi, HeadlessOpenFlags(flags));
  if (err != kErrNone) {
    ReportFailureLine("cannot open", file, err, loadFailures.Take());
    NoteExitFailure(kExitOpenFailed, err);
  } else if (RunsHeadless() && vi && DidNotStart(vi)) {
    const MgErr runErr = VINotRunningError(vi);
    ReportFailureLine("cannot run", file, runErr, loadFailures.Take());
    NoteExitFailure(kExitOpenFailed, runErr);
    (void)CloseInstrument(vi, 0, 0, 1);
    CloseAllDisposableVIs(0);
    vi = nullptr;
  }
  if (out) *out = vi;
  return err;
}
