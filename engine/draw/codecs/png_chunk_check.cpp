// The chunk structure of PNG, MNG and JNG streams: an 8-byte signature,
// then chunks of {u32 length, 4-byte type, length bytes of data, u32 CRC},
// all big-endian. The walk reads only what each chunk header says is
// there, after checking that it is.
#include "draw/codecs/png_chunk_check.h"

#include <cstring>

#include "zr/debug.h"
#include "zr/errors.h"

namespace {
constexpr uInt8 kPNGSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uInt8 kMNGSignature[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uInt8 kJNGSignature[8] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t kChunkFrame = 12;  // length, type and CRC around the data
constexpr uInt32 kHeaderSizes = 8;  // width and height, the first words of IHDR, JHDR and MHDR

uInt32 ChunkWord(const uInt8 *p) { return uInt32(p[0]) << 24 | uInt32(p[1]) << 16 | uInt32(p[2]) << 8 | p[3]; }

bool IsHeaderChunk(const uInt8 *type) {
  return !std::memcmp(type, "IHDR", 4) || !std::memcmp(type, "JHDR", 4) || !std::memcmp(type, "MHDR", 4);
}

// IEND ends a PNG or JNG; MEND an MNG (whose embedded images have IENDs).
bool EndsStream(int32 kind, const uInt8 *type) {
  return !std::memcmp(type, kind == kChunkStreamMNG ? "MEND" : "IEND", 4);
}

int32 SignatureKind(const uInt8 *bytes) {
  if (!std::memcmp(bytes, kPNGSignature, 8)) return kChunkStreamPNG;
  if (!std::memcmp(bytes, kMNGSignature, 8)) return kChunkStreamMNG;
  if (!std::memcmp(bytes, kJNGSignature, 8)) return kChunkStreamJNG;
  return 0;
}
}  // namespace

bool PixelBufferFits(uInt32 width, uInt32 height, uInt32 bytesPerPixel) {
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  return uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel) <= kMaxImageBytes;
}

MgErr CheckChunkStream(const void *data, size_t size, int32 *kind) {
  const auto *bytes = static_cast<const uInt8 *>(data);
  const int32 found = bytes && size >= 8 ? SignatureKind(bytes) : 0;
  if (!found) {
    DPrintf("CheckChunkStream: no PNG, MNG or JNG signature");
    return kErrBadData;
  }
  int32 chunks = 0;
  for (size_t at = 8; at < size; ++chunks) {
    if (chunks == kMaxStreamChunks) {
      DPrintf("CheckChunkStream: more than %d chunks", int(kMaxStreamChunks));
      return kErrBadData;
    }
    if (size - at < kChunkFrame) {
      DPrintf("CheckChunkStream: chunk %d ends past the data", int(chunks));
      return kErrBadData;
    }
    const uInt32 length = ChunkWord(bytes + at);
    const uInt8 *type = bytes + at + 4;
    if (uint64_t(length) > uint64_t(size - at - kChunkFrame)) {
      DPrintf("CheckChunkStream: chunk %d of %u bytes runs past the data", int(chunks), unsigned(length));
      return kErrBadData;
    }
    if (IsHeaderChunk(type)) {
      const uInt8 *fields = type + 4;
      if (length < kHeaderSizes || !PixelBufferFits(ChunkWord(fields), ChunkWord(fields + 4), 4)) {
        DPrintf("CheckChunkStream: header chunk %.4s declares no size within the limits",
                reinterpret_cast<const char *>(type));
        return kErrBadData;
      }
    }
    at += kChunkFrame + length;
    if (EndsStream(found, type)) break;  // what follows is not the stream's
  }
  if (kind) *kind = found;
  return kErrNone;
}
