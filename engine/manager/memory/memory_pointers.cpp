// Pointer blocks: fixed blocks without a header, the same in both zones,
// and MoveBlock.
#include <cstring>

#include "manager/memory/memory_fault.h"
#include "manager/memory/memory_zone.h"
#include "platform/memory/pool.h"
#include "zr/debug.h"

using namespace memzone;

namespace {
// Pointer blocks are a multiple of 8 bytes long, at least 8.
UPtr NewPtr(size_t size, bool clear) {
  size_t blockSize = size <= 8 ? 8 : size > platform::kPoolMaxBlock - 7 ? 0 : (size + 7) & ~size_t(7);
  UPtr p = blockSize && !AllocationRefused(*gAZ) ? static_cast<UPtr>(platform::PoolAlloc(blockSize)) : nullptr;
  if (!p) {
    MemFullNote(int32(size), 0);
    return nullptr;
  }
  if (clear) memset(p, 0, blockSize);
  CountUp(gAZ->pointersCreated);
  if (gMemChecking) {
    if (uintptr_t(p) & 3) DAbort("Ptr block not long-aligned");
    (void)AZHeapCheck(0);  // the check reports damage itself
  }
  return p;
}
}  // namespace

UPtr AZNewPtr(size_t size) { return NewPtr(size, false); }

UPtr AZNewPClr(size_t size) { return NewPtr(size, true); }

MgErr AZDisposePtr(UPtr p) {
  if (!p) return kErrArg;
  platform::PoolFree(p);
  return kErrNone;
}

MgErr AZCheckPtr(UPtr p) { return p ? kErrNone : kErrBadHandle; }

UPtr DSNewPtr(size_t size) { return NewPtr(size, false); }

UPtr DSNewPClr(size_t size) { return NewPtr(size, true); }

MgErr DSDisposePtr(UPtr p) { return AZDisposePtr(p); }

MgErr DSCheckPtr(UPtr p) { return AZCheckPtr(p); }

void MoveBlock(const void *source, void *destination, int32 n) {
  if (n < 0) {
    DAbort("negative length = %d in MoveBlock", int(n));
    return;
  }
  if (n > 0) memmove(destination, source, size_t(n));
}
