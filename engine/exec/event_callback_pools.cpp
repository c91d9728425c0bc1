// Prepared callback VIs: the entry-point pool of each VI that a
// registration names as its callback, looked up by the VI reference.
#include <map>
#include <mutex>

#include "exec/event_callback_internal.h"
#include "zr/debug.h"

namespace {

// Guards gPools only. Pools are created and closed with this lock released, so a slow or
// re-entrant pool call cannot block lookups here.
std::mutex gPoolsLock;
std::map<uInt32, EPPool *> gPools;

}  // namespace

MgErr evo::PrepareCallbackVI(uInt32 viRef) {
  {
    std::lock_guard<std::mutex> hold(gPoolsLock);
    if (gPools.count(viRef)) return kErrNone;
  }
  EPPool *pool = nullptr;
  if (MgErr err = NewEPPool(&pool, viRef)) return err;
  // Two threads can both miss the VI in the check above and each build a pool. The adoption
  // settles it: the first pool stays in the map.
  AdoptCallbackPool(viRef, pool);
  return kErrNone;
}

void evo::AdoptCallbackPool(uInt32 viRef, EPPool *pool) {
  EPPool *surplus = pool;
  {
    std::lock_guard<std::mutex> hold(gPoolsLock);
    auto [it, added] = gPools.emplace(viRef, pool);
    if (added) surplus = nullptr;
  }
  // The map already had a pool for this VI, so the one handed in is closed here; the caller gives
  // up its pointer either way.
  if (surplus) (void)EPPoolClose(&surplus);
}

EPPool *evo::CallbackPool(uInt32 viRef) {
  std::lock_guard<std::mutex> hold(gPoolsLock);
  auto it = gPools.find(viRef);
  return it == gPools.end() ? nullptr : it->second;
}

void evo::ClosePreparedCallbackVIs(void) {
  std::map<uInt32, EPPool *> pools;
  {
    std::lock_guard<std::mutex> hold(gPoolsLock);
    pools.swap(gPools);
  }
  for (auto &[ref, pool] : pools) {
    if (EPPoolClose(&pool) != kErrNone) DWarn("a callback VI's pool could not be closed");
  }
}
