// Expansion of library entries: compressed ('CPRF') entries are rebuilt
// from their presence bitmap and value bytes, stored ('UCRF') ones copied,
// both handed to a sink piece by piece.
//
// The entry comes from a file, so before any output is asked for, the
// bitmap must lie inside the entry and the set bits of its first L bits
// must not ask for more value bytes than the entry holds. The output is
// then at most eight times the entry's size, which bounds what a sink
// allocates.
#include <cstring>

#include "platform/big_endian.h"
#include "zr/vi_library.h"

namespace {

static_assert(kLibExpandPiece % 8 == 0);

// Set bits among the first `bits` bits of the bitmap.
int64 CountSetBits(const uInt8 *bitmap, int64 bits) {
  int64 count = 0;
  const int64 whole = bits / 8;
  for (int64 i = 0; i < whole; ++i) count += __builtin_popcount(bitmap[i]);
  if (bits % 8) count += __builtin_popcount(bitmap[whole] & ((1u << (bits % 8)) - 1));
  return count;
}

}  // namespace

MgErr LibCompressedLength(const uInt8 *data, int32 size, int32 *length) {
  *length = 0;
  if (!data || size < 4) return kErrBadData;
  const uInt32 stored = platform::LoadBig32(data);
  if (stored == 0) return kErrNotResFile;
  const int64 bitmapSize = (int64(stored) + 7) / 8;
  if (stored > uInt32(INT32_MAX) || bitmapSize > size - 4) return kErrBadData;
  if (CountSetBits(data + 4, stored) > size - 4 - bitmapSize) return kErrBadData;
  *length = int32(stored);
  return kErrNone;
}

MgErr LibExpand(const uInt8 *data, int32 size, LibEntrySink *sink) {
  int32 length = 0;
  MgErr err = LibCompressedLength(data, size, &length);
  if (err != kErrNone) return err;
  const uInt8 *values = data + 4 + (int64(length) + 7) / 8;
  for (int32 start = 0; start < length; start += kLibExpandPiece) {
    const int32 n = length - start < kLibExpandPiece ? length - start : kLibExpandPiece;
    uInt8 *out = nullptr;
    err = sink->Reserve(n, &out);
    if (err != kErrNone) return err;
    const uInt8 *bitmap = data + 4 + start / 8;
    for (int32 group = 0; group < n; group += 8) {
      const uInt8 bits = bitmap[group / 8];
      const int32 width = n - group < 8 ? n - group : 8;
      if (bits == 0) {
        std::memset(out + group, 0, width);
        continue;
      }
      for (int32 k = 0; k < width; ++k) out[group + k] = (bits >> k) & 1 ? *values++ : 0;
    }
    err = sink->Commit(n);
    if (err != kErrNone) return err;
  }
  return kErrNone;
}

MgErr LibCopyStored(const uInt8 *data, int32 size, LibEntrySink *sink) {
  if (size < 0 || (size > 0 && !data)) return kErrArg;
  for (int32 start = 0; start < size; start += kLibStoredPiece) {
    const int32 n = size - start < kLibStoredPiece ? size - start : kLibStoredPiece;
    uInt8 *out = nullptr;
    MgErr err = sink->Reserve(n, &out);
    if (err != kErrNone) return err;
    std::memcpy(out, data + start, n);
    err = sink->Commit(n);
    if (err != kErrNone) return err;
  }
  return kErrNone;
}
