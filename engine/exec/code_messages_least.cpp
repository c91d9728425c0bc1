// The code messages into a data space's procedure table that are built so
// far: readying a data space for its code (entry 5's caller) and the reset
// (entry 3).
#include "zr/debug.h"
#include "zr/exec_abi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr MgErr kErrNoRunnableCode = 2;

bool CompileBad(UPtr ds) {
  const VI *vi = DSField<VI *>(ds, ZR_DS_VI);
  return vi && (vi->viFlags & kVICompileBad);
}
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

void CodeResetMsg(UPtr ds, QE *element) {
  if (!ds) return;
  if (CompileBad(ds)) {
    DWarn("compileBadMask set in CodeResetMsg");
    return;
  }
  typedef int32 (*ResetProc)(QE *, VIEntryRec *);
  void *const *table = DSField<void *const *>(ds, ZR_DS_PROC_TABLE);
  if (!table || !table[kProcReset]) return;
  (void)reinterpret_cast<ResetProc>(table[kProcReset])(element, DSEntryRecord(ds));
  DSField<int32>(ds, ZR_DS_RESET_RESULT) = 0;
}
