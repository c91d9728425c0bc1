// Long strings to and from Pascal and C strings.
#include <cstring>

#include "zr/memory.h"
#include "zr/patterns.h"
#include "zr/strings.h"

// Copies a long string into a Pascal string (length byte first) or a C string (zero byte last), as
// flags choose. With kStrConvDirect dest is the buffer itself and needs length + 1 bytes;
// otherwise it addresses a handle variable.
MgErr LStrToPOrCStr(LStrHandle source, void *dest, int32 flags) {
  const uInt8 *bytes = source && *source ? LStrBuf(*source) : nullptr;
  int32 length = bytes ? LStrLen(*source) : 0;
  const bool pascal = flags & kStrConvPascal;
  // A Pascal length byte counts to 255, so a 300-byte string keeps its first 255 bytes.
  if (pascal && length > 255) length = 255;
  uInt8 *out;
  if (flags & kStrConvDirect) {
    out = static_cast<uInt8 *>(dest);
  } else {
    UHandle *handle = static_cast<UHandle *>(dest);
    const MgErr err = *handle ? AZSetHandleSize(*handle, length + 1) : ((*handle = AZNewHandle(size_t(length) + 1)) ? kErrNone : kErrMemFull);
    if (err) return kErrMemFull;
    out = **handle;
  }
  if (pascal) {
    out[0] = uInt8(length);
    if (length) std::memmove(out + 1, bytes, size_t(length));
  } else {
    if (length) std::memmove(out, bytes, size_t(length));
    out[length] = 0;
  }
  return kErrNone;
}

MgErr POrCStrToLStr(const void *source, LStrHandle *dest, int32 flags) {
  const uInt8 *text = static_cast<const uInt8 *>(source);
  if (text && !(flags & kStrConvDirect)) {
    const UHandle handle = static_cast<UHandle>(const_cast<void *>(source));
    text = *handle;
  }
  if (!text) return LStrFromPtr(dest, 0, nullptr);
  if (flags & kStrConvPascal) return LStrFromPtr(dest, text[0], text + 1);
  // A C string ends at its first zero byte, so bytes after an embedded zero are not taken over.
  return LStrFromPtr(dest, int32(std::strlen(reinterpret_cast<const char *>(text))), text);
}
