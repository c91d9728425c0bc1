// The least form of opening the top-level VIs of a VI library (the
// application's own when no path is given) and of the error dialog of a
// VI that stopped with an error: both wait for the top-level VI services.
// The library path, when given, is the caller's.
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/main_event_services.h"

MgErr OpenLibraryTopLevelVIs(Path library, int32 flags) {
  char text[1024] = "";
  if (library) (void)FPathToCText(library, text, sizeof text);
  DPrintf("OpenLibraryTopLevelVIs(\"%s\", %d): top-level VIs of libraries are not opened yet", text, int(flags));
  return kErrNotSupported;
}

void ShowVIErrorDialog(VI * /*vi*/) { DPrintf("ShowVIErrorDialog: the error dialog is not built"); }
