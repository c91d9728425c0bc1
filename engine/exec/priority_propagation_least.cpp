// Priorities of top-level VIs, until callers' priorities are inherited:
// every data space of the VI (its own, then its clones in chain order)
// takes the VI's priority as its start priority and the VI's execution
// system.
#include "zr/exec_abi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

void PropagatePriority(VI *vi) {
  if (!vi || (vi->kind != kVIKindTopLevel && vi->kind != kVIKindTopLevelAlt)) return;
  for (UHandle ds = vi->dataSpace; ds && *ds; ds = DSField<UHandle>(*ds, ZR_DS_NEXT_CLONE)) {
    DSField<uInt8>(*ds, ZR_DS_START_PRIORITY) = uInt8(vi->priority);
    DSField<uInt8>(*ds, ZR_DS_EXEC_SYSTEM) = uInt8(vi->execSystem);
  }
}
