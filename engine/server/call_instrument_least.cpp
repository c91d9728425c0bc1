// The least form of calling a VI by path with named parameters: the VI is
// found in memory or opened quietly without running; reaching its
// terminals by name needs a proxy caller of a VI reference, which the VI
// server does not make yet, so an opened VI is not run and 53 is the
// answer. A VI this call loaded is closed again.
#include "zr/app.h"
#include "zr/call_instrument.h"
#include "zr/debug.h"
#include "zr/path.h"
#include "zr/vi.h"

MgErr CallInstrument(Path path, int32 /*panelFlag*/, int32 inputCount, int32 outputCount,
                     const CallInstrParam *params) {
  if (!path || inputCount < 0 || outputCount < 0 || (inputCount + outputCount > 0 && !params)) return kErrArg;
  uInt8 name[256];
  if (FNamePtr(path, name) != kErrNone) return kErrArg;
  VI *vi = FindVIByName(name);
  const bool loaded = !vi;
  if (loaded) {
    Path copy = FEmptyPath(nullptr);
    if (!copy) return kErrMemFull;
    if (FPathCpy(copy, path) != kErrNone) {
      FDestroyPath(&copy);
      return kErrMemFull;
    }
    if (OpenInstrument(&copy, &vi, kOpenQuiet | kOpenNeverRun | kOpenNoProgress) != kErrNone || !vi) {
      FDestroyPath(&copy);
      return kErrNotFound;
    }
    FDestroyPath(&copy);
  }
  DPrintf("Call Instrument: %.*s: terminals by name need VI server proxy callers", int(name[0]), name + 1);
  if (loaded) (void)CloseInstrument(vi, 0, 0, 0);
  return kErrNotSupported;
}
