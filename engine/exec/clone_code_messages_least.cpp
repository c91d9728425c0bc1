// The code messages that ready a reentrant VI's data-space clone before
// its first call: its queue elements are laid out and its controls take
// their defaults, through the clone's procedure table. Until the target
// and remote-panel layers exist every data space is served locally.
#include "zr/exec_abi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr MgErr kErrNoRunnableCode = 2;
constexpr MgErr kErrNoEntry = 1;

typedef MgErr (*DSEntryProc)(UPtr ds);

// Calls entry number of the data space's procedure table: 2 for a VI
// without runnable code, 1 without table or entry, else its result.
MgErr CallEntry(UHandle ds, int32 number) {
  VI *vi = ds && *ds ? DSField<VI *>(*ds, ZR_DS_VI) : nullptr;
  if (!vi) return kErrArg;
  if (vi->viFlags & kVICompileBad) return kErrNoRunnableCode;
  auto *table = DSField<DSEntryProc *>(*ds, ZR_DS_PROC_TABLE);
  if (!table || !table[number]) return kErrNoEntry;
  return table[number](*ds);
}
}  // namespace

MgErr CodeSetAllDfltMsg(UHandle ds, int32 /*argument: for the target layer*/) {
  return CallEntry(ds, kProcSetAllDefaults);
}

MgErr PrepareDSElements(UHandle ds) { return CallEntry(ds, kProcInitLayout); }
