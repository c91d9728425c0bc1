// The document arguments of the command line become open requests posted
// to the root window; one end-of-arguments event follows them.
#include <cstring>

#include "zr/debug.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/headless.h"
#include "zr/manager.h"
#include "zr/path.h"
#include "zr/server.h"

namespace {
// The argument is the system's text (UTF-8); a relative one names a file
// in the folder the application was started from. One that names no path
// is reported where the user sees it; a request that cannot be posted
// goes to the debug log.
MgErr PostDocumentRequest(const char *text, int16 mode) {
  Path path = nullptr;
  MgErr err = FNativeTextToPath(text, &path);
  if (err) {
    ReportUnopenableArgument(text, err, "its name cannot be written in the engine's code page");
    return err;
  }
  if (!FIsAbsPath(path)) {
    Path folder = nullptr;
    err = FCurrentDirPath(&folder);
    if (err == kErrNone) err = FAddPath(folder, path, path);
    FDestroyPath(&folder);
    if (err) {
      FDestroyPath(&path);
      ReportUnopenableArgument(text, err, "the current folder cannot be named");
      return err;
    }
  }
  err = WPostOpenDocument(path, mode);
  if (err) DPrintf("WPostEvent failed in GetLaunchArgs");
  return err;
}
}  // namespace

MgErr GetLaunchArgs(int32 argc, char **argv) {
  ReadTargetOptions(argc, argv);
  for (int32 i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) break;
    if (const int32 skip = SkipEngineOption(argc, argv, i)) {
      i += skip - 1;
      continue;
    }
    if ((strcmp(argv[i], "/n") == 0 || strcmp(argv[i], "-n") == 0) && i + 1 < argc) {
      ++i;
      (void)PostDocumentRequest(argv[i], kOpenDocModeNew);
      continue;
    }
    (void)PostDocumentRequest(argv[i], kOpenDocModeOpen);
  }
  WEventRec done{};
  done.kind = kEvtLaunchArgsDone;
  done.window = kRootWindow;
  return WPostEvent(&done, 0, 1);
}
