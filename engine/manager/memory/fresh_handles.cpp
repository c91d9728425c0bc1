// DSFreshHandles: the slabs and master pointers of handles made one after
// another (see fresh_handles.h).
#include "manager/memory/fresh_handles.h"

#include <cstring>

#include "platform/memory/pool.h"

using namespace memzone;

bool DSFreshHandles::Available() { return ZoneTakesBatches(*gDS) && ZoneCarvesSlabs(*gDS); }

bool DSFreshHandles::OpenSlab(int32 n, size_t bytes, Slab *slab) {
  if (n < 2 || n > kMostPerSlab || bytes > kSlabBytes) return false;
  if (taken_ - used_ < n) {
    // The master pointers left lead the ones taken next, in the chain's
    // order.
    const int32 left = taken_ - used_;
    std::memmove(masters_, masters_ + used_, sizeof(UHandle) * size_t(left));
    made_ += used_;
    used_ = 0;
    taken_ = left + ZoneTakeMasters(*gDS, kMostPerSlab - left, masters_ + left);
    if (taken_ < n) return false;
  }
  uInt8 *const base = static_cast<uInt8 *>(platform::PoolAlloc(bytes));
  if (!base) return false;
  StartSlab(base, n);
  *slab = Slab{base, kSlabHeaderBytes, masters_ + used_};
  used_ += n;
  return true;
}

void DSFreshHandles::Finish() {
  made_ += used_;
  if (made_) CountUp(gDS->handlesCreated, made_);
  if (taken_ > used_) ZoneReturnMasters(*gDS, masters_ + used_, taken_ - used_);
  taken_ = used_ = made_ = 0;
}
