// The code message that readies a data space for its code, until the run
// procedures fill the procedure table: the data space takes the VI's
// priority (as start and current priority) and execution system.
#include "zr/exec_abi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
constexpr MgErr kErrNoRunnableCode = 2;
}  // namespace

MgErr CodeInitDSMsg(UHandle ds) {
  VI *vi = ds && *ds ? DSField<VI *>(*ds, ZR_DS_VI) : nullptr;
  if (!vi) return kErrArg;
  if (vi->viFlags & kVICompileBad) return kErrNoRunnableCode;
  if (vi->kind == kVIKindClipboard || vi->kind == kVIKindPanelOnlyOwnDS) return kErrNone;
  DSField<uInt8>(*ds, ZR_DS_START_PRIORITY) = uInt8(vi->priority);
  DSField<uInt8>(*ds, ZR_DS_PRIORITY) = uInt8(vi->priority);
  DSField<uInt8>(*ds, ZR_DS_EXEC_SYSTEM) = uInt8(vi->execSystem);
  return kErrNone;
}
