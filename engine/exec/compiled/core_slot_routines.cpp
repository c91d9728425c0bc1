// Small routines of the engine core that compiled code reaches only
// through the routine table: the report of a failed check in generated
// code and the two occurrence waits.
#include "zr/debug.h"
#include "zr/exec_abi.h"
#include "zr/run_time_routine_table.h"
#include "zr/strings.h"
#include "zr/vi.h"

extern "C" int32 GeneratedCodeFailure(UPtr ds, int32 code) {
  const VI *vi = ds ? DSOwnerVI(ds) : nullptr;
  char name[256] = "";
  if (vi) PToCStr(VIName(vi), name);
  return DBAssert(name, code, "failure in generated VI code", "");
}

extern "C" MgErr OccurWaitTimeout(OccurHdlr handler, int32 ignorePast, int32 timeout) {
  return OnOccurrenceWithTimeout(handler, ignorePast, timeout);
}

extern "C" MgErr OccurWaitOrAt(OccurHdlr handler, int32 ignorePast, Occurrence timed, uInt32 time) {
  const MgErr err = OnOccurrence(handler, ignorePast);
  if (err != kErrNone || !timed) return err;
  return OccurAtTime(timed, time);
}
