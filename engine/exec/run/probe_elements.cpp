// The probe services the run procedures need: binding a probe's
// controllers into its parameter table, and releasing the probed element
// that waits for a probe.
#include "zr/debug.h"
#include "zr/exec.h"
#include "zr/fpdco.h"
#include "exec/run/probes.h"

namespace {
constexpr int32 kCopyOfSharedInput = 4;
}  // namespace

int32 ProbeBindDataSpace(UPtr ds, int32 copy) {
  uInt32 *params = ds ? DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE) : nullptr;
  if (!params) return -1;
  int32 output = -1, seen = 0;
  bool haveInput = false;
  uInt32 inputAt = 0, outputAt = 0;
  for (int32 i = 0; i < DSControllerCount(ds) && seen < 2; ++i) {
    const FPDCO *c = DSController(ds, i);
    if (c->connector != 0 && c->connector != 1) continue;
    ++seen;
    // The five copies lie back to back from dataOffset, so with dataOffset 64 and dataSize 8, copy
    // 4 is at ds + 96.
    const uInt32 at = uInt32(uintptr_t(ds + c->dataOffset + copy * c->dataSize));
    if (c->connector == 1) {
      output = i;
      outputAt = at;
    } else if (copy == kCopyOfSharedInput && (c->flags & kFPDCOSharesValue)) {
      // The low five flag bits index the controller that owns the shared value; an index other
      // than 1 is only reported, and binding goes on.
      if ((c->flags & 0x1F) != 1) DInternalWarn("bad probe inplace situation");
    } else {
      inputAt = at;
      haveInput = true;
    }
  }
  // Leaving before the first write keeps the parameter table's earlier entries intact.
  if (seen < 2) return -1;
  uInt32 *entries = params + ZR_PTAB_ENTRIES / 4;
  // An input that shares its value at copy 4 left haveInput false, so both entries get the
  // output's address.
  entries[0] = haveInput ? inputAt : outputAt;
  entries[1] = 0;
  entries[2] = outputAt;
  entries[3] = 0;
  return output;
}

void ReleaseProbeElement(QE *element) {
  // Only the call that takes hold to exactly 0 queues the element, so concurrent releases cannot
  // queue it twice.
  if (!element || __atomic_sub_fetch(&element->hold, 1, __ATOMIC_ACQ_REL) != 0) return;
  if (element->runningCtx && element->runningCtx->preq)
    EnQ(element->runningCtx->preq, element);
  else
    SchedQE(element);
}
