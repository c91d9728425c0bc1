// Running without a display. With none (no desktop, or the headless
// display; the X11 display is a screen), the shell opens
// documents and top-level VIs to run whatever the VI's own setting and to
// close their panel when the run ends, so that the end of the last run
// quits the application; a VI that does not start is closed at once.
#pragma once

#include <string>

#include "zr/path.h"
#include "zr/types.h"

struct VI;

// Whether the engine has no display to show panels on.
bool RunsHeadless(void);
// The open flags of a document or top-level VI: headless, run (0x8) and
// close the panel after the run (0x10) are added.
int32 HeadlessOpenFlags(int32 flags);
// Opens a document or top-level VI as the shell does (OpenInstrument with
// HeadlessOpenFlags; the path is taken over as OpenInstrument takes it).
// An open that fails is reported on standard error in one line naming the
// file, the error code and its text, and noted for the exit status; headless, a VI that did not start is closed
// at once and the application quits when no panel is left. The result is
// OpenInstrument's.
[[nodiscard]] MgErr OpenShellVI(Path *path, VI **out, int32 flags);
// Opens the top-level VIs of a VI library given as a document
// (OpenLibraryTopLevelVIs; the path stays the caller's). A library that
// cannot be opened or walked is reported on standard error naming the file
// and noted for the exit status, as OpenShellVI reports a VI; a pick the
// user cancelled is no failure. The result is OpenLibraryTopLevelVIs's.
[[nodiscard]] MgErr OpenShellLibrary(Path library, int32 flags);
// One line on standard error: what failed for which file or folder, the
// error code and its text, and why (when given).
void ReportFailureLine(const char *what, const char *file, MgErr err, const std::string &cause = std::string());
// A document argument of the command line that names no path the engine
// can hold: reported on standard error in one line naming the argument,
// the error and why, and noted for the exit status.
void ReportUnopenableArgument(const char *argument, MgErr err, const char *why);
// The report of a run that stopped with an error, headless: one line on
// standard error, whether or not the run is a debugging one, since nobody
// sees an alert.
void ReportRunErrorLine(const char *message);
// The text of a load-failure alert, headless. During OpenShellVI it joins
// the one line that reports the VI's failure to open or to start (or, when
// the VI opened and started all the same, is written as a line of its
// own once the open returned); at any other time it is written to
// standard error at once.
void ReportLoadFailure(const char *text);
