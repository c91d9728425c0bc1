// Copies of strings, paths, raw handles and sub-strings.
#include <algorithm>
#include <cstring>

#include "data/layout/layout.h"
#include "zr/data_copy.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {
int32 Count(LStrHandle h) { return h ? (*h)->cnt : 0; }
}  // namespace

// Size 0 disposes the handle and leaves null behind, so an empty buffer is held as a null handle.
// A negative size is refused before anything changes.
MgErr ResizeDSHandle(UHandle *handle, int32 size) {
  if (!handle || size < 0) return kErrArg;
  if (size == 0) {
    if (*handle) DSDisposeHandle(*handle);
    *handle = nullptr;
    return kErrNone;
  }
  return DSSetHandleSizeOrNew(handle, size);
}

MgErr ResizeDSHandleClr(UHandle *handle, int32 size) {
  if (!handle || size < 0) return kErrArg;
  if (size == 0) return ResizeDSHandle(handle, 0);
  return DSSetHSzClrOrNew(handle, size);
}

// Count and bytes into *destination, creating or resizing it.
static MgErr PutString(const uInt8 *bytes, int32 count, LStrHandle *destination) {
  // The handle holds a 4-byte count followed by the characters, so 5 characters need 9 bytes.
  if (count < 0 || count >= kMaxArrayBytes) return kErrArg;
  UHandle h = reinterpret_cast<UHandle>(*destination);
  // An existing handle is kept as it is when its count already matches and it is large enough;
  // otherwise it is resized.
  if (!h || Count(*destination) != count || DSGetHandleSize(h) < count + 4) {
    if (MgErr err = DSSetHandleSizeOrNew(&h, count + 4)) return err == kErrArg ? kErrMemFull : err;
    *destination = reinterpret_cast<LStrHandle>(h);
  }
  if (count) std::memmove(LStrBuf(**destination), bytes, size_t(count));
  (**destination)->cnt = count;
  return kErrNone;
}

MgErr CopyString(LStrHandle source, LStrHandle *destination) {
  if (!destination) return kErrArg;
  // Source and destination being one handle leaves nothing to copy. A null source goes on, and
  // with a null destination creates a 4-byte handle whose count is 0.
  if (source == *destination && source) return kErrNone;
  return PutString(source ? LStrBuf(*source) : nullptr, Count(source), destination);
}

MgErr CopyLStrHandle(LStrHandle source, LStrHandle *destination) {
  if (!destination) return kErrArg;
  // Unlike CopyString, an empty source leaves a null destination null. An existing destination
  // still has its count set to 0.
  if (Count(source) == 0 && !*destination) return kErrNone;
  return CopyString(source, destination);
}

MgErr CopyBoundedString(const uInt8 *bytes, int32 count, LStrHandle *destination, int32 bound) {
  if (!destination) return kErrArg;
  const int32 n = BoundCount(bound);
  UHandle h = reinterpret_cast<UHandle>(*destination);
  const int32 held = h ? DSGetHandleSize(h) : 0;
  if (!h && n == 0) return kErrNone;
  // The storage must already be preallocated to capacity, since this copy never resizes: a bound
  // of 10 needs exactly 14 bytes. A null handle passes only for capacity 0, handled above.
  if (held != n + 4) return kErrArg;
  if (n == 0) DInternalWarn("empty bound/fixed string alloc'd?");
  // Longer input is cut to the capacity (12 characters into 10 copy 10), and a negative count
  // copies nothing.
  const int32 copied = std::min(n, std::max(count, 0));
  if (BoundIsFixed(bound) && (**destination)->cnt != n) {
    DWarn("fixed string len prealloc'd wrong?");
    return kErrArg;
  }
  if (copied) std::memmove(LStrBuf(**destination), bytes, size_t(copied));
  // A fixed string keeps its count and has its tail zeroed: 3 characters in a fixed 10 clear the
  // last 7 bytes. A bounded one records the copied count instead.
  if (BoundIsFixed(bound))
    std::memset(LStrBuf(**destination) + copied, 0, size_t(n - copied));
  else
    (**destination)->cnt = copied;
  return kErrNone;
}

MgErr CopyBoundedLStrHandle(LStrHandle source, LStrHandle *destination, int32 bound) {
  return CopyBoundedString(source ? LStrBuf(*source) : nullptr, Count(source), destination, bound);
}

MgErr CopyPathHandle(Path source, Path *destination) {
  if (!destination) return kErrArg;
  if (!source) {
    Path p = FNotAPath(*destination);
    if (!p) return kErrMemFull;
    *destination = p;
    return kErrNone;
  }
  if (*destination) return FPathCpy(*destination, source);
  Path copy = source;
  // Working on a local keeps *destination unchanged if this fails.
  if (MgErr err = FPathToPath(&copy)) return err;
  *destination = copy;
  return kErrNone;
}

MgErr CopyAZHandle(UHandle source, UHandle *destination) {
  if (!destination) return kErrArg;
  const int32 size = source ? AZGetHandleSize(source) : 0;
  if (!*destination) {
    *destination = AZNewHandle(size_t(size));
    if (!*destination) return kErrMemFull;
  } else if (source == *destination) {
    return kErrNone;
  } else if (MgErr err = AZSetHandleSize(*destination, size)) {
    return err;
  }
  // Both handles are dereferenced only after the resize, which may move the block.
  if (size) std::memcpy(**destination, *source, size_t(size));
  return kErrNone;
}

MgErr LStrFromSubString(const ZRSubStringRef *sub, LStrHandle *destination) {
  if (!sub || !destination) return kErrArg;
  // The characters are copied as one run, hence stride 1. An empty sub-string may have any stride
  // and null characters.
  if (sub->length != 0 && (!sub->chars || sub->stride != 1)) return kErrArg;
  if (sub->length < 0) return kErrArg;
  UHandle h = reinterpret_cast<UHandle>(*destination);
  if (h && sub->length) {
    const uInt8 *start = *h, *end = *h + DSGetHandleSize(h);
    if (sub->chars >= start && sub->chars + sub->length <= end) {
      // The characters are the destination's own: move them to its start.
      std::memmove(*h + 4, sub->chars, size_t(sub->length));
      (**destination)->cnt = sub->length;
      // Shrinking comes after the move, as it could otherwise cut off characters near the old end.
      return DSSetHandleSize(h, sub->length + 4);
    }
  }
  if (!h && sub->length == 0) return kErrNone;
  return PutString(sub->chars, sub->length, destination);
}
