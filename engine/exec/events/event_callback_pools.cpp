// Prepared callback VIs: the entry-point pool of each VI that a
// registration names as its callback, looked up by the VI reference.
//
// A pool is made on the main thread, which opens the references of its
// instances and makes their proxy callers: a registration on another
// thread posts the preparation there and waits for it. Preparations thus
// run one after the other, and the second of two registrations of one VI
// finds the first one's pool.
#include <map>
#include <mutex>

#include "exec/events/event_callback_internal.h"
#include "zr/debug.h"
#include "zr/vi_ref_main_thread.h"

namespace {

std::mutex gPoolsLock;
std::map<uInt32, EPPool *> gPools;

bool Prepared(uInt32 viRef) {
  std::lock_guard<std::mutex> hold(gPoolsLock);
  return gPools.count(viRef) != 0;
}

// On the main thread.
MgErr MakeCallbackPool(uInt32 viRef) {
  if (Prepared(viRef)) return kErrNone;
  EPPool *pool = nullptr;
  if (MgErr err = NewEPPool(&pool, viRef)) return err;
  evo::AdoptCallbackPool(viRef, pool);
  return kErrNone;
}

}  // namespace

MgErr evo::PrepareCallbackVI(uInt32 viRef) {
  return Prepared(viRef) ? kErrNone : VIRefOnMainThread(MakeCallbackPool, viRef);
}

void evo::AdoptCallbackPool(uInt32 viRef, EPPool *pool) {
  EPPool *surplus = pool;
  {
    std::lock_guard<std::mutex> hold(gPoolsLock);
    auto [it, added] = gPools.emplace(viRef, pool);
    if (added) surplus = nullptr;
  }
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
