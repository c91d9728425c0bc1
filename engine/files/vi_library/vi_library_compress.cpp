// Compression of library entries. The scheme drops zero bytes, which VIs
// hold in plenty: the output is {u32 length L, a presence bitmap of
// ceil(L / 8) bytes whose bit k (least significant first) of byte i is set
// when input byte 8i + k is not zero, the non-zero bytes in order}.
//
// The input arrives in chunks of kLibCompressChunk bytes (a multiple of 8,
// so a chunk's bitmap bits start on a byte) through one scratch buffer kept
// between calls. The output starts with room for the bitmap and one chunk
// of values and grows by one chunk after each chunk but the last, so the
// values of chunk i always fit; at the end it is cut to the bytes used.
#include <cstring>
#include <cstdlib>
#include <mutex>

#include "platform/big_endian.h"
#include "zr/memory.h"
#include "zr/vi_library.h"

namespace {

static_assert(kLibCompressChunk % 8 == 0);

std::mutex gScratchLock;
uInt8 *gScratch = nullptr;

MgErr ReadFromHandle(void *context, uInt8 *buffer, int32 count) {
  auto *cursor = static_cast<std::pair<UHandle, int32> *>(context);
  std::memcpy(buffer, *cursor->first + cursor->second, count);
  cursor->second += count;
  return kErrNone;
}

}  // namespace

MgErr CompressStream(int32 length, LibChunkReader reader, void *context, UHandle *out) {
  *out = nullptr;
  if (length < 0 || !reader) return kErrArg;
  const int32 bitmapSize = int32((int64(length) + 7) / 8);
  int64 capacity = int64(4) + bitmapSize + kLibCompressChunk;
  if (capacity + length > INT32_MAX) return kErrMemFull;

  std::lock_guard<std::mutex> lock(gScratchLock);
  if (!gScratch) gScratch = static_cast<uInt8 *>(std::malloc(kLibCompressChunk));
  if (!gScratch) return kErrMemFull;
  UHandle h = AZNewHClr(size_t(capacity));
  if (!h) return kErrMemFull;
  platform::StoreBig32(*h, uInt32(length));

  int32 valueAt = 4 + bitmapSize;
  for (int32 start = 0; start < length; start += kLibCompressChunk) {
    const int32 n = length - start < kLibCompressChunk ? length - start : kLibCompressChunk;
    const MgErr err = reader(context, gScratch, n);
    if (err != kErrNone) {
      AZDisposeHandle(h);
      return err;
    }
    uInt8 *bitmap = *h + 4 + start / 8;
    uInt8 *bytes = *h;
    for (int32 k = 0; k < n; ++k) {
      if (gScratch[k] == 0) continue;
      bitmap[k >> 3] |= uInt8(1u << (k & 7));
      bytes[valueAt++] = gScratch[k];
    }
    if (start + n < length) {
      capacity += kLibCompressChunk;
      if (AZSetHSzClr(h, int32(capacity)) != kErrNone) {
        AZDisposeHandle(h);
        return kErrMemFull;
      }
    }
  }
  if (AZSetHandleSize(h, valueAt) != kErrNone) {
    AZDisposeHandle(h);
    return kErrMemFull;
  }
  *out = h;
  return kErrNone;
}

MgErr CompressMem(UHandle in, UHandle *out) {
  if (!out) return kErrArg;
  *out = nullptr;
  if (!in) return kErrArg;
  std::pair<UHandle, int32> cursor(in, 0);
  return CompressStream(AZGetHandleSize(in), ReadFromHandle, &cursor, out);
}

void FreeCompressScratch(void) {
  std::lock_guard<std::mutex> lock(gScratchLock);
  std::free(gScratch);
  gScratch = nullptr;
}
