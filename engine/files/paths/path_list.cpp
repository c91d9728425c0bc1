// Path lists: {u32 count N, N flat paths}, big-endian, each entry padded
// with zero bytes to a multiple of 4 of its length (8 + L). The list is
// outside data: every step of the walk is checked against the bytes held.
#include <cstring>

#include "files/paths/path_internal.h"
#include "platform/big_endian.h"
#include "zr/debug.h"
#include "zr/path.h"

using platform::LoadBig32;
using zr_path::kFlatHeader;
using zr_path::kNullPathSize;

namespace {
bool StartsWithMagic(const uInt8 *list, int64_t at, int32 length) {
  if (at + kFlatHeader > length || std::memcmp(list + at, "PTH0", 4) != 0) {
    DWarn("This doesn't contain a path resource");
    return false;
  }
  return true;
}
}  // namespace

MgErr FPathListGetIndPath(const uInt8 *list, int32 length, int32 index, Path *path) {
  if (!list || length < 4 || !path) return kErrBadData;
  const uInt32 count = LoadBig32(list);
  if (index < 1 || uInt32(index) > count) return kErrNoSuchRes;
  int64_t at = 4;
  for (int32 i = 1; i < index; ++i) {
    if (!StartsWithMagic(list, at, length)) return kErrNoSuchRes;
    const uInt32 body = LoadBig32(list + at + 4);
    // A NULL path's flat form carries four bytes more than its length says.
    const int64_t size = body < 4 ? kNullPathSize : kFlatHeader + int64_t(body);
    at += (size + 3) & ~int64_t(3);
    if (at > length) return kErrBadData;
  }
  if (!StartsWithMagic(list, at, length)) return kErrNoSuchRes;
  int32 used = 0;
  return FUnFlattenPathBytes(list + at, int32(length - at), path, &used);
}
