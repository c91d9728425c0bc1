// Concatenated Pascal-string lists: an AZ handle holding {i32 count in
// machine order, count Pascal strings back to back}. The list's size is the
// position after its last string; the handle may be larger. Indexes are
// clamped into the list, so a too large index means the last string (or,
// for an insertion, the end).
#include <cstring>

#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
int32 Count(const void *list) {
  int32 count;
  memcpy(&count, list, sizeof count);
  return Max(count, 0);
}

void SetCount(UHandle list, int32 count) { memcpy(*list, &count, sizeof count); }

// Offset of the string at index (index <= count) from the list's start.
int32 OffsetOf(const uInt8 *list, int32 index) {
  int32 offset = 4;
  for (int32 i = 0; i < index; ++i) offset += 1 + list[offset];
  return offset;
}

// A NULL list, handle or string is a programming error.
bool Valid(const char *caller, const void *list, const void *s = "") {
  if (list && s) return true;
  DAbort("NULL list or string passed to %s", caller);
  return false;
}

MgErr Insert(UHandle list, ConstPStr s, int32 index, bool exactSize) {
  if (!Valid("CPStrInsert", list, s) || !Valid("CPStrInsert", *list)) return kErrArg;
  uInt8 copy[256];  // s may lie in the list itself, which may move
  memcpy(copy, s, size_t(s[0]) + 1);
  int32 count = Count(*list);
  index = Pin(index, 0, count);
  int32 size = CPStrSize(*list), added = copy[0] + 1, newSize = size + added;
  if (exactSize || AZGetHandleSize(list) < newSize)
    if (MgErr err = AZSetHandleSize(list, newSize)) return err;
  int32 at = OffsetOf(*list, index);
  memmove(*list + at + added, *list + at, size_t(size - at));
  memcpy(*list + at, copy, size_t(added));
  SetCount(list, count + 1);
  return kErrNone;
}
}  // namespace

int32 CPStrSize(const void *list) {
  if (!Valid("CPStrSize", list)) return 0;
  return OffsetOf(static_cast<const uInt8 *>(list), Count(list));
}

int32 CPStrCmp(const void *a, const void *b) {
  if (!Valid("CPStrCmp", a, b)) return 0;
  const uInt8 *pa = static_cast<const uInt8 *>(a) + 4, *pb = static_cast<const uInt8 *>(b) + 4;
  int32 countA = Count(a), countB = Count(b), n = Min(countA, countB);
  for (int32 i = 0; i < n; ++i) {
    if (int32 result = PStrCmp(pa, pb)) return result;
    pa += 1 + pa[0];
    pb += 1 + pb[0];
  }
  return countA - countB;
}

Bool32 CPStrEqual(const void *a, const void *b) {
  if (!Valid("CPStrEqual", a, b)) return false;
  return Count(a) == Count(b) && CPStrCmp(a, b) == 0;
}

PStr CPStrIndex(UHandle list, int32 index) {
  if (!Valid("CPStrIndex", list) || !Valid("CPStrIndex", *list)) return nullptr;
  int32 count = Count(*list);
  if (count == 0) return nullptr;
  return *list + OffsetOf(*list, Pin(index, 0, count - 1));
}

MgErr CPStrInsert(UHandle list, ConstPStr s, int32 index) { return Insert(list, s, index, true); }

MgErr CPStrInsertKeepSize(UHandle list, ConstPStr s, int32 index, Bool32 exactSize) {
  return Insert(list, s, index, exactSize);
}

MgErr CPStrRemove(UHandle list, int32 index) {
  if (!Valid("CPStrRemove", list) || !Valid("CPStrRemove", *list)) return kErrArg;
  int32 count = Count(*list);
  if (count == 0) return kErrArg;
  int32 size = CPStrSize(*list), at = OffsetOf(*list, Pin(index, 0, count - 1));
  int32 removed = 1 + (*list)[at];
  memmove(*list + at, *list + at + removed, size_t(size - at - removed));
  SetCount(list, count - 1);
  return AZSetHandleSize(list, size - removed);
}

MgErr CPStrReplace(UHandle list, ConstPStr s, int32 index) {
  if (!Valid("CPStrReplace", list, s) || !Valid("CPStrReplace", *list)) return kErrArg;
  int32 count = Count(*list);
  if (count == 0) return kErrArg;
  uInt8 copy[256];  // s may lie in the list itself, which may move
  memcpy(copy, s, size_t(s[0]) + 1);
  int32 size = CPStrSize(*list), at = OffsetOf(*list, Pin(index, 0, count - 1));
  int32 oldLength = 1 + (*list)[at], newLength = 1 + copy[0], newSize = size - oldLength + newLength;
  int32 tail = size - at - oldLength;
  if (newLength > oldLength) {
    if (MgErr err = AZSetHandleSize(list, newSize)) return err;
    memmove(*list + at + newLength, *list + at + oldLength, size_t(tail));
    memcpy(*list + at, copy, size_t(newLength));
    return kErrNone;
  }
  memmove(*list + at + newLength, *list + at + oldLength, size_t(tail));
  memcpy(*list + at, copy, size_t(newLength));
  return newLength < oldLength ? AZSetHandleSize(list, newSize) : kErrNone;
}

int32 CPStrSearch(UHandle list, ConstPStr key, CPStrCompareProc compare) {
  if (!Valid("CPStrSearch", list, key) || !Valid("CPStrSearch", *list)) return -1;
  int32 count = Count(*list);
  for (int32 i = 0, at = 4; i < count; ++i, at += 1 + (*list)[at])
    if (compare(key, *list + at) == 0) return i;
  return -1;
}

MgErr CPStrMakeEmpty(UHandle list) {
  if (!list) return kErrArg;
  if (MgErr err = AZSetHandleSize(list, 4)) return err;
  SetCount(list, 0);
  return kErrNone;
}

MgErr CPStrMakeOneEmpty(UHandle list) {
  if (!list) return kErrArg;
  if (MgErr err = AZSetHandleSize(list, 5)) return err;
  SetCount(list, 1);
  (*list)[4] = 0;
  return kErrNone;
}
