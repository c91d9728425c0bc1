// Purge holds and the test of whether a VI may leave memory. The
// purgeability counter is the one field of a VI that any thread changes:
// every change is one atomic step, and an unbalanced release or a hold
// taken on a negative count is repaired and reported.
#include "objheap/heap/objheap_internal.h"
#include "zr/server.h"
#include "zr/vi.h"

#define OH_SOURCE "instr"

namespace {
// Raises the counter to at least floor unless another thread already did.
int32 RaiseTo(std::atomic<int32> &counter, int32 floor) {
  int32 value = counter.load();
  while (value < floor && !counter.compare_exchange_weak(value, floor)) {
  }
  return value < floor ? floor : value;
}
}  // namespace

int32 SetPurgeability(VI *vi, Bool32 purgeable) {
  if (!vi) return 0;
  if (purgeable) {
    const int32 value = vi->purgeability.fetch_sub(1) - 1;
    if (value >= 0) return value;
    OH_INTERNAL("SetPrgeability TRUE became negative");
    return RaiseTo(vi->purgeability, 0);
  }
  const int32 old = vi->purgeability.fetch_add(1);
  if (old >= 0) return old + 1;
  OH_INTERNAL("SetPurgeability FALSE was negative");
  return RaiseTo(vi->purgeability, 1);
}

Bool32 VIIsPurgeable(const VI *vi) { return vi && vi->purgeability.load() == 0; }

Bool32 VIIsDisposable(const VI *vi) {
  if (!vi || vi->kind == kVIKindProxyCaller || vi->panelWindow) return 0;
  int32 proxyCallers = 0;
  if (VIHasOtherProxyCallers(vi, &proxyCallers)) return 0;
  return VIIsPurgeable(vi) && vi->callers.Count() == 0 && !(vi->viFlags3 & kVI3KeepInMemory);
}

#undef OH_SOURCE
