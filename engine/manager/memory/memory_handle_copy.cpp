// Copying into, out of and between handles, written once for both zones
// over each zone's own exported allocation, size and resize functions.
#include <cstdint>
#include <cstring>

#include "zr/debug.h"
#include "zr/memory.h"

namespace {
// The helpers below reach a zone only through this table, so a handle is sized, resized and freed
// by the functions of the zone it came from.
struct ZoneApi {
  UHandle (*newHandle)(size_t size);
  MgErr (*dispose)(UHandle h);
  int32 (*getSize)(UHandle h);
  MgErr (*setSize)(UHandle h, int32 size);
};

constexpr ZoneApi kDS{DSNewHandle, DSDisposeHandle, DSGetHandleSize, DSSetHandleSize};
constexpr ZoneApi kAZ{AZNewHandle, AZDisposeHandle, AZGetHandleSize, AZSetHandleSize};

// Sizes *dst like src (making it when NULL) and copies src into it; a NULL
// src empties *dst.
MgErr CopyHandle(const ZoneApi &zone, UHandle *dst, UHandle src) {
  if (!src) {
    // Disposing NULL succeeds, so a *dst that is already empty needs no test of its own.
    zone.dispose(*dst);
    *dst = nullptr;
    return kErrNone;
  }
  int32 size = zone.getSize(src);
  if (!*dst) {
    *dst = zone.newHandle(size_t(size));
    if (!*dst) return kErrMemFull;
  } else if (MgErr err = zone.setSize(*dst, size)) {
    return err;
  }
  // Both master pointers are read only now, because resizing *dst may have moved its block.
  memcpy(**dst, *src, size_t(size));
  return kErrNone;
}

// Replaces *ph with a fresh copy and does not dispose the original, which stays with whoever else
// holds it. When the allocation is refused *ph is left NULL, so a caller that still needs the
// original must keep its own copy of the handle.
MgErr HandToHand(const ZoneApi &zone, UHandle *ph) {
  UHandle original = *ph;
  int32 size = zone.getSize(original);
  *ph = zone.newHandle(size_t(size));
  if (!*ph) return kErrMemFull;
  memcpy(**ph, *original, size_t(size));
  return kErrNone;
}

// source must not point into the data of *ph: the resize may move that block and free the old one
// before the copy reads it. With n 0, MoveBlock touches neither pointer.
MgErr SetHandleFromPtr(const ZoneApi &zone, UHandle *ph, const void *source, int32 n) {
  if (!*ph) {
    *ph = zone.newHandle(size_t(n));
    if (!*ph) return kErrMemFull;
  } else if (MgErr err = zone.setSize(*ph, n)) {
    return err;
  }
  MoveBlock(source, **ph, n);
  return kErrNone;
}

MgErr CopyPtrToHandle(const ZoneApi &zone, const void *source, UHandle h, int32 n) {
  if (MgErr err = zone.setSize(h, n)) return err;
  MoveBlock(source, *h, n);
  return kErrNone;
}

MgErr AppendPtr(const ZoneApi &zone, const void *source, UHandle h, int32 n) {
  int32 oldSize = zone.getSize(h);
  // Summed in 64 bits, since two int32 sizes can overflow: 2147483647 + 1 is refused here with h
  // still untouched.
  int64 newSize = int64(oldSize) + n;
  if (newSize > INT32_MAX) return kErrMemFull;
  if (MgErr err = zone.setSize(h, int32(newSize))) return err;
  MoveBlock(source, *h + oldSize, n);
  return kErrNone;
}

// a may be b: its data is read again after b has been resized.
MgErr AppendHandle(const ZoneApi &zone, UHandle a, UHandle b) {
  int32 n = zone.getSize(a);
  int32 oldSize = zone.getSize(b);
  int64 newSize = int64(oldSize) + n;
  if (newSize > INT32_MAX) return kErrMemFull;
  if (MgErr err = zone.setSize(b, int32(newSize))) return err;
  // With a and b the same handle of 4 bytes, n and oldSize are both 4, the handle grows to 8, and
  // bytes 0 to 3 are copied to 4 to 7.
  MoveBlock(*a, *b + oldSize, n);
  return kErrNone;
}
}  // namespace

MgErr DSCopyHandle(UHandle *dst, UHandle src) {
  // A NULL src is let through even when *dst is NULL too, as that is a valid request to empty
  // *dst.
  if (src && src == *dst) {
    DInternalWarn("Should call DSHandToHand. This is a no-op");
    return kErrNone;
  }
  return CopyHandle(kDS, dst, src);
}
MgErr AZCopyHandle(UHandle *dst, UHandle src) { return CopyHandle(kAZ, dst, src); }

MgErr DSHandToHand(UHandle *ph) { return HandToHand(kDS, ph); }
MgErr AZHandToHand(UHandle *ph) { return HandToHand(kAZ, ph); }

MgErr DSSetHandleFromPtr(UHandle *ph, const void *source, int32 n) {
  return SetHandleFromPtr(kDS, ph, source, n);
}
MgErr AZSetHandleFromPtr(UHandle *ph, const void *source, int32 n) {
  return SetHandleFromPtr(kAZ, ph, source, n);
}

// *ph is overwritten unread, so it may be uninitialised; a handle already in it is not disposed.
// The NULL makes SetHandleFromPtr allocate.
MgErr DSNewHandleFromPtr(const void *source, UHandle *ph, int32 n) {
  *ph = nullptr;
  return SetHandleFromPtr(kDS, ph, source, n);
}
MgErr AZNewHandleFromPtr(const void *source, UHandle *ph, int32 n) {
  *ph = nullptr;
  return SetHandleFromPtr(kAZ, ph, source, n);
}

MgErr DSCopyPtrToHandle(const void *source, UHandle h, int32 n) {
  return CopyPtrToHandle(kDS, source, h, n);
}
MgErr AZCopyPtrToHandle(const void *source, UHandle h, int32 n) {
  return CopyPtrToHandle(kAZ, source, h, n);
}

MgErr DSAppendPtr(const void *source, UHandle h, int32 n) { return AppendPtr(kDS, source, h, n); }
MgErr AZAppendPtr(const void *source, UHandle h, int32 n) { return AppendPtr(kAZ, source, h, n); }

// The second handle is the one that grows; a is only read.
MgErr DSAppendHandle(UHandle a, UHandle b) { return AppendHandle(kDS, a, b); }
MgErr AZAppendHandle(UHandle a, UHandle b) { return AppendHandle(kAZ, a, b); }
