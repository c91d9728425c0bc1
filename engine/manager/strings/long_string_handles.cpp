// Building and appending long-string handles. Bytes handed in may lie in
// the handle being resized; they are located by offset, so a move of the
// block does not leave them behind.
#include <cstring>

#include "manager/strings/handle_zones.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
// The offset of bytes inside the block of h, or -1 when they lie outside.
int32 OffsetInBlock(const HandleZone &zone, UHandle h, const void *bytes) {
  const uInt8 *p = static_cast<const uInt8 *>(bytes), *block = *h;
  if (!block || p < block) return -1;
  // The end comes from the block's allocated size, not the string's count, so unused space after
  // the text also counts as inside.
  return p < block + zone.getSize(h) ? int32(p - block) : -1;
}

// Sets *out to length bytes, resizing a held handle or making a new one.
MgErr SetBytes(const HandleZone &zone, LStrHandle *out, int32 length, const void *bytes, MgErr newFailure) {
  UHandle h = reinterpret_cast<UHandle>(*out);
  if (!h) {
    h = zone.newHandle(size_t(length) + 4);
    // *out is still null on this path; it is set only once the block exists.
    if (!h) return newFailure;
    *out = reinterpret_cast<LStrHandle>(h);
  } else {
    int32 offset = OffsetInBlock(zone, h, bytes);
    if (MgErr err = zone.setSize(h, length + 4)) return err;
    if (offset >= 0) bytes = *h + offset;
  }
  if (length) memmove(LStrBuf(**out), bytes, size_t(length));
  (**out)->cnt = length;
  return kErrNone;
}

// Shared worker for the four append and concatenate functions below. A null s adds nothing, yet
// exactSize can still trim the block.
MgErr Append(const HandleZone &zone, LStrHandle h, const LStr *s, bool exactSize, const char *caller) {
  if (!h) {
    DAbort("NULL handle in %s", caller);
    return kErrArg;
  }
  int32 added = s ? LStrLen(s) : 0;
  int32 count = LStrLen(*h), newCount = count + added;
  UHandle block = reinterpret_cast<UHandle>(h);
  // Taken before any resize, since setSize may move the block and leave s dangling. Appending a
  // string to itself gives offset 4, just past the count.
  int32 offset = s ? OffsetInBlock(zone, block, LStrBuf(s)) : -1;
  // Grows only when the text does not fit: with count 3 and 2 bytes added, a 20-byte block stays
  // as it is, while a 7-byte one becomes 9.
  if (zone.getSize(block) < newCount + 4)
    if (MgErr err = zone.setSize(block, newCount + 4)) return err;
  const uInt8 *bytes = offset >= 0 ? *block + offset : s ? LStrBuf(s) : nullptr;
  // The new count is stored after this copy, and the test on added keeps a null bytes out of
  // memmove.
  if (added) memmove(LStrBuf(*h) + count, bytes, size_t(added));
  (*h)->cnt = newCount;
  // Drops spare room, so the 20-byte block above shrinks to 9. An error here is returned after the
  // text and count have already been updated.
  if (exactSize && zone.getSize(block) != newCount + 4)
    if (MgErr err = zone.setSize(block, newCount + 4)) return err;
  return kErrNone;
}
}  // namespace

MgErr LStrFromPtr(LStrHandle *out, int32 length, const void *bytes) {
  if (!out || length < 0) return kErrArg;
  // No bytes or zero length yields a null handle and success, so *out must be null or a live DS
  // handle on entry.
  if (!bytes || length == 0) {
    DSDisposeHandle(reinterpret_cast<UHandle>(*out));
    *out = nullptr;
    return kErrNone;
  }
  return SetBytes(kDSZone, out, length, bytes, kErrMemFull);
}

MgErr CopyPStrToDSLStr(ConstPStr s, LStrHandle *out) {
  if (!s || !out) return kErrArg;
  // Unlike LStrFromPtr, an empty string leaves a real 4-byte handle with count 0.
  MgErr err = SetBytes(kDSZone, out, s[0], s + 1, kErrMemFull);
  if (err)
    DPrintf("CopyPStrToDSLStr FAILED:%p, size %ld, %lx", static_cast<const void *>(s), long(s[0]),
            static_cast<unsigned long>(reinterpret_cast<uintptr_t>(*out)));
  return err;
}

MgErr LStrHandleCatCStr(LStrHandle *out, const char *c, Bool32 az) {
  // Tested before out, so a null c succeeds even when out is null too.
  if (!c) return kErrNone;
  if (!out) return kErrArg;
  const HandleZone &zone = HandleZoneOf(az);
  int32 length = StrLen(c);
  UHandle h = reinterpret_cast<UHandle>(*out);
  int32 count = 0;
  if (!h) {
    h = zone.newHandle(size_t(length) + 4);
    if (!h) return kErrMemFull;
    *out = reinterpret_cast<LStrHandle>(h);
  } else {
    count = LStrLen(**out);
    // c may point into this handle, so its position is saved before the resize and rebuilt from *h
    // afterwards.
    int32 offset = OffsetInBlock(zone, h, c);
    if (MgErr err = zone.setSize(h, count + length + 4)) return err;
    if (offset >= 0) c = reinterpret_cast<const char *>(*h + offset);
  }
  memmove(LStrBuf(**out) + count, c, size_t(length));
  (**out)->cnt = count + length;
  return kErrNone;
}

MgErr AZLStrHandleAppend(LStrHandle h, const LStr *s) { return Append(kAZZone, h, s, false, "AZLStrHandleAppend"); }
MgErr LStrHandleAppend(LStrHandle h, const LStr *s) { return Append(kDSZone, h, s, false, "LStrHandleAppend"); }
MgErr AZLStrHandleCat(LStrHandle h, const LStr *s) { return Append(kAZZone, h, s, true, "AZLStrHandleCat"); }
MgErr LStrHandleCat(LStrHandle h, const LStr *s) { return Append(kDSZone, h, s, true, "LStrHandleCat"); }

MgErr LStrAppendNul(LStrHandle h, Bool32 az) {
  if (!h) {
    DAbort("NULL handle in LStrAppendNul");
    return kErrArg;
  }
  const HandleZone &zone = HandleZoneOf(az);
  UHandle block = reinterpret_cast<UHandle>(h);
  int32 count = LStrLen(*h);
  // Needs 4 bytes of count, the text and the NUL, hence count + 5. The block also grows by at
  // least one byte per call, even with room to spare. The NUL is included in the stored count.
  if (MgErr err = zone.setSize(block, Max(zone.getSize(block) + 1, count + 5))) return err;
  LStrBuf(*h)[count] = 0;
  (*h)->cnt = count + 1;
  return kErrNone;
}
