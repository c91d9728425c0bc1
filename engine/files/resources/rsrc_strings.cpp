// Reading strings, long-string lists and paths out of resources, through
// an RFReadWrite bound to the source of a refnum.
#include <cstring>

#include "files/resources/rsrc_internal.h"
#include "platform/big_endian.h"
#include "zr/memory.h"
#include "zr/strings.h"

using platform::LoadBig32;

namespace {

constexpr uInt32 kStringType = FourCharTag("STR ");

}  // namespace

MgErr RGetPStr(ResRefnum refnum, int32 id, PStr out) {
  if (!out) return kErrArg;
  out[0] = 0;
  RFReadWrite reader(refnum);
  const uInt8 *bytes = nullptr;
  int32 size = 0;
  const MgErr err = reader.Bytes(kStringType, id, &bytes, &size);
  if (err != kErrNone) return err;
  // The stored length byte is not trusted: the resource's size decides.
  const int32 length = size < 1 ? 0 : (size - 1 > 255 ? 255 : size - 1);
  out[0] = uInt8(length);
  if (length) std::memcpy(out + 1, bytes + 1, size_t(length));
  return kErrNone;
}

MgErr RGetIndLStr(ResRefnum refnum, UHandle *out, int32 id, int32 index, uInt32 type) {
  if (!out) return kErrArg;
  *out = nullptr;
  RFReadWrite reader(refnum);
  const uInt8 *bytes = nullptr;
  int32 size = 0;
  const MgErr err = reader.Bytes(type, id, &bytes, &size);
  if (err != kErrNone) return err;
  // {u32 count, entries {u32 n, n bytes, padding to a multiple of 4}}:
  // every step is checked against the resource's size.
  if (size < 4) return kErrBadData;
  const uInt32 count = LoadBig32(bytes);
  if (index < 1 || uInt32(index) > count) return kErrNoSuchRes;
  int64_t at = 4;
  for (int32 i = 1;; ++i) {
    if (at + 4 > size) return kErrBadData;
    const uInt32 n = LoadBig32(bytes + at);
    if (at + 4 + int64_t(n) > size) return kErrBadData;
    if (i == index) {
      UHandle h = AZNewHandle(size_t(n) + 4);
      if (!h) return kErrMemFull;
      std::memcpy(*h, &n, 4);
      if (n) std::memcpy(*h + 4, bytes + at + 4, n);
      *out = h;
      return kErrNone;
    }
    at += rsrc::ItemSize(n);
  }
}

MgErr RGetPath(ResRefnum refnum, uInt32 type, int32 id, Path *out) {
  if (!out) return kErrArg;
  *out = nullptr;
  RFReadWrite reader(refnum);
  const uInt8 *bytes = nullptr;
  int32 size = 0;
  const MgErr err = reader.Bytes(type, id, &bytes, &size);
  if (err != kErrNone) return err;
  Path path = nullptr;
  if (FUnFlattenPathLen(bytes, &path, size) > size) {
    FDestroyPath(&path);
    return kErrBadData;
  }
  *out = path;
  return kErrNone;
}

MgErr RGetIndPath(ResRefnum refnum, Path *out, int32 id, int32 index) {
  if (!out) return kErrArg;
  RFReadWrite reader(refnum);
  return reader.GetIndPath(out, id, index);
}
