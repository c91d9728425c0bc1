// The exported handle functions of both zones: allocation, disposal, size,
// resizing, validity, and the AZ-only flags, back links and conversion.
// Every function validates the handle it is given; a handle that fails
// raises a DAbort, and the stated result is what remains if that returns.
#include <cstring>

#include "manager/memory/memory_inline.h"
#include "manager/memory/memory_zone.h"
#include "zr/debug.h"
#include "zr/prefetch.h"

using namespace memzone;

namespace {
// With memory checking on, AZ allocations check their own alignment and
// the whole zone.
void CheckNewAZHandle(UHandle h) {
  if (!h || !gMemChecking) return;
  if (uintptr_t(h) & 3) DAbort("UHandle's MP not long-aligned");
  if (uintptr_t(*h) & 3) DAbort("UHandle's block not long-aligned");
  (void)AZHeapCheck(0);  // the check reports damage itself
}
}  // namespace

// Data-space zone.

UHandle DSNewHandle(size_t size) { return ZoneNewHandle(*gDS, size, false); }

UHandle DSNewHClr(size_t size) { return ZoneNewHandle(*gDS, size, true); }

MgErr DSDisposeHandle(UHandle h) {
  if (!h) return kErrNone;
  if (!ZoneValidate(*gDS, h, "DSDisposeHandle")) return kErrBadHandle;
  ZoneDisposeHandle(*gDS, h);
  return kErrNone;
}

int32 DSGetHandleSize(UHandle h) { return DSGetHandleSizeInline(h); }

MgErr DSSetHandleSize(UHandle h, int32 size) { return ZoneSetHandleSize(*gDS, h, size, false, "DSSetHandleSize"); }

MgErr DSSetHSzClr(UHandle h, int32 size) { return ZoneSetHandleSize(*gDS, h, size, true, "DSSetHSzClr"); }

MgErr DSSetHandleSizeOrNew(UHandle *ph, int32 size) {
  if (!*ph) {
    *ph = ZoneNewHandle(*gDS, size_t(size), false);
    return *ph ? kErrNone : kErrMemFull;
  }
  return ZoneSetHandleSize(*gDS, *ph, size, false, "DSSetHandleSize");
}

MgErr DSSetHSzClrOrNew(UHandle *ph, int32 size) {
  if (!*ph) {
    *ph = ZoneNewHandle(*gDS, size_t(size), true);
    return *ph ? kErrNone : kErrMemFull;
  }
  return ZoneSetHandleSize(*gDS, *ph, size, true, "DSSetHSzClr");
}

bool DSNewHandles(int32 count, const int32 *sizes, UHandle *handles) {
  return ZoneNewHandles(*gDS, count, sizes, handles);
}

// Validates as ZoneCheckHandle does, but looks a master-pointer block up
// in the zone's map only when a handle lies in another block than the one
// before it: handles made together share their block. The handles are
// validated first, each block's header asked of memory as its handle
// passes, and the sizes compared after: blocks made among other data lie
// anywhere, and a loop that read each header as it came would wait for
// them one at a time. Aligned so that its loops never straddle a page, as
// the string readers' loops are.
[[gnu::aligned(256)]] int32 DSHandlesAtSizes(int32 count, const UHandle *handles, const int32 *sizes) {
  Zone &zone = *gDS;
  const bool fetch = CanPrefetch();
  const UPtr *known = nullptr;
  int32 valid = 0;
  for (; valid < count; ++valid) {
    const UHandle h = handles[valid];
    const UPtr *block = BlockBase(h);
    if (!BlockHolds(block, h)) break;
    if (block != known) {
      if (!ZoneHasBlockAt(zone, block)) break;
      known = block;
    }
    const uintptr_t master = uintptr_t(*h);
    if (!IsLiveMaster(master)) break;
    if (fetch) PrefetchLine(HeaderOfData(zone, master));
  }
  int32 n = 0;
  while (n < valid && HandleSize(zone, handles[n]) == sizes[n]) ++n;
  CountUp(zone.resizes, n);
  return n;
}

MgErr DSCheckHandle(UHandle h) { return ZoneCheckHandle(*gDS, h) ? kErrNone : kErrBadHandle; }

Bool32 DSIsHandle(UHandle h) { return ZoneCheckHandle(*gDS, h); }

int32 DSMaxMem(void) { return 0; }

UHandle DSRecoverHandle(const void *) {
  DAbort("we no longer support this on DSHandles");
  return nullptr;
}

// Application zone.

UHandle AZNewHandle(size_t size) {
  UHandle h = ZoneNewHandle(*gAZ, size, false);
  CheckNewAZHandle(h);
  return h;
}

UHandle AZNewHClr(size_t size) {
  UHandle h = ZoneNewHandle(*gAZ, size, true);
  CheckNewAZHandle(h);
  return h;
}

MgErr AZDisposeHandle(UHandle h) {
  if (!h) return kErrNone;
  if (!ZoneValidate(*gAZ, h, "AZDisposeHandle")) return kErrBadHandle;
  ZoneDisposeHandle(*gAZ, h);
  return kErrNone;
}

int32 AZGetHandleSize(UHandle h) {
  if (!ZoneValidate(*gAZ, h, "AZGetHandleSize")) return -1;
  return HandleSize(*gAZ, h);
}

MgErr AZSetHandleSize(UHandle h, int32 size) { return ZoneSetHandleSize(*gAZ, h, size, false, "AZSetHandleSize"); }

// Unlike DS, AZ clears exactly the bytes that the handle gains.
MgErr AZSetHSzClr(UHandle h, int32 size) {
  if (size < 0) return kErrArg;
  if (!ZoneValidate(*gAZ, h, "AZSetHSzClr")) return kErrBadHandle;
  int32 oldSize = HandleSize(*gAZ, h);
  if (size == oldSize) return kErrNone;
  MgErr err = ZoneResize(*gAZ, h, size, false);
  if (err == kErrNone && size > oldSize) memset(*h + oldSize, 0, size_t(size - oldSize));
  return err;
}

MgErr AZCheckHandle(UHandle h) { return ZoneCheckHandle(*gAZ, h) ? kErrNone : kErrBadHandle; }

Bool32 AZIsHandle(UHandle h) { return ZoneCheckHandle(*gAZ, h); }

int32 AZMaxMem(void) { return 0; }

MgErr AZHLock(UHandle h) {
  if (!ZoneCheckHandle(*gAZ, h)) return kErrBadHandle;
  HandleHeader(*gAZ, h)[kHdrFlags] |= kFlagLocked;
  return kErrNone;
}

MgErr AZHUnlock(UHandle h) {
  if (!ZoneCheckHandle(*gAZ, h)) return kErrBadHandle;
  HandleHeader(*gAZ, h)[kHdrFlags] &= ~kFlagLocked;
  return kErrNone;
}

int32 AZGetHandleFlags(UHandle h) {
  if (!ZoneValidate(*gAZ, h, "AZGetHandleFlags")) return 0;
  return HandleHeader(*gAZ, h)[kHdrFlags];
}

void AZSetHandleFlags(UHandle h, int32 flags) {
  if (!ZoneValidate(*gAZ, h, "AZSetHandleFlags")) return;
  HandleHeader(*gAZ, h)[kHdrFlags] = flags;
}

// Handles are never purged: these only validate.
void AZHPurge(UHandle h) { ZoneValidate(*gAZ, h, "AZHPurge"); }

void AZHNoPurge(UHandle h) { ZoneValidate(*gAZ, h, "AZHNoPurge"); }

// The back link in the block header names the master pointer; it counts
// only when that master pointer is live and holds exactly this address
// (checking that it is a handle first keeps a stray pointer from being
// followed).
UHandle AZRecoverHandle(const void *data) {
  if (!data) {
    DAbort("NULL pointer passed to AZRecoverHandle");
    return nullptr;
  }
  const int32 *header =
      reinterpret_cast<const int32 *>((uintptr_t(data) - uintptr_t(kAZHeaderSize)) & ~uintptr_t(7));
  UHandle h = reinterpret_cast<UHandle>(uintptr_t(uInt32(header[kHdrBackLink])));
  if (!ZoneCheckHandle(*gAZ, h) || *h != data) {
    DAbort("Pointer passed to BRecoverHandle not linked to master pointer!");
    return nullptr;
  }
  return h;
}

MgErr AZToDSHandle(UHandle *ph) {
  if (!ZoneCheckHandle(*gAZ, *ph)) return kErrArg;
  int32 size = HandleSize(*gAZ, *ph);
  UHandle copy = DSNewHandle(size_t(size));
  if (!copy) return kErrMemFull;
  memcpy(*copy, **ph, size_t(size));
  AZDisposeHandle(*ph);
  *ph = copy;
  return kErrNone;
}

void AZSetPurgeHook(AZPurgeHook hook) { gAZ->purgeHook = hook; }
