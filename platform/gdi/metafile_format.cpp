// Reading the header of an enhanced metafile from outside bytes.
#include "platform/gdi/metafile_format.h"

#include <algorithm>
#include <cstdint>

#include "platform/little_endian.h"

namespace platform::gdi_detail {
namespace {
RECT LoadRect(const uint8_t *p) {
  return {LoadLittleS32(p), LoadLittleS32(p + 4), LoadLittleS32(p + 8), LoadLittleS32(p + 12)};
}
SIZE LoadSize(const uint8_t *p) { return {LoadLittleS32(p), LoadLittleS32(p + 4)}; }

// n * 10 / d rounded to the nearest, halves up, for n < 2^63 and
// 0 < d < 2^32; past 32 bits the answer only needs to be large.
uint64_t FrameTenfoldQuotient(uint64_t n, uint64_t d) {
  const uint64_t q = n / d, r = n % d;
  if (q > (uint64_t(1) << 32)) return uint64_t(1) << 35;
  const uint64_t rest = r * 10;
  return q * 10 + rest / d + (2 * (rest % d) >= d ? 1 : 0);
}

// n / d rounded the same way, for n < 2^63 and 0 < d < 2^62.
uint64_t FrameQuotient(uint64_t n, uint64_t d) { return n / d + (2 * (n % d) >= d ? 1 : 0); }

int32_t FrameSigned(bool negative, uint64_t magnitude) {
  const int64_t m = int64_t(std::min<uint64_t>(magnitude, uint64_t(1) << 32));
  return int32_t(std::clamp<int64_t>(negative ? -m : m, INT32_MIN, INT32_MAX));
}

uint64_t FrameMagnitude(int32_t v) { return v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v); }
}  // namespace

int32_t FrameToPixels(int32_t frame, int32_t devicePixels, int32_t micrometres) {
  if (devicePixels <= 0 || micrometres <= 0) return 0;
  return FrameSigned(frame < 0,
                     FrameTenfoldQuotient(FrameMagnitude(frame) * uint64_t(devicePixels), uint64_t(micrometres)));
}

int32_t PixelsToFrame(int32_t pixels, int32_t devicePixels, int32_t micrometres) {
  if (devicePixels <= 0 || micrometres <= 0) return 0;
  return FrameSigned(pixels < 0,
                     FrameQuotient(FrameMagnitude(pixels) * uint64_t(micrometres), uint64_t(devicePixels) * 10));
}

bool ReadEnhHeader(const uint8_t *bits, size_t size, EnhHeaderInfo *info) {
  if (!bits || size < kEnhHeaderBaseSize) return false;
  const uint32_t headerSize = LoadLittle32(bits + kEnhSize);
  const uint32_t bytes = LoadLittle32(bits + kEnhBytes);
  if (LoadLittle32(bits + kEnhType) != EMR_HEADER || LoadLittle32(bits + kEnhSignatureAt) != kEnhSignature)
    return false;
  if (headerSize < kEnhHeaderBaseSize || headerSize % 4 || headerSize > size) return false;
  if (bytes < headerSize || bytes % 4 || bytes > size) return false;

  ENHMETAHEADER &h = info->header;
  h = ENHMETAHEADER{};
  h.iType = EMR_HEADER;
  h.nSize = headerSize;
  h.rclBounds = LoadRect(bits + kEnhBounds);
  h.rclFrame = LoadRect(bits + kEnhFrame);
  h.dSignature = kEnhSignature;
  h.nVersion = LoadLittle32(bits + kEnhVersionAt);
  h.nBytes = bytes;
  h.nRecords = LoadLittle32(bits + kEnhRecords);
  h.nHandles = LoadLittle16(bits + kEnhHandles);
  h.sReserved = LoadLittle16(bits + kEnhHandles + 2);
  h.nDescription = LoadLittle32(bits + kEnhDescriptionLength);
  h.offDescription = LoadLittle32(bits + kEnhDescriptionOffset);
  h.nPalEntries = LoadLittle32(bits + kEnhPaletteEntries);
  h.szlDevice = LoadSize(bits + kEnhDevice);
  h.szlMillimeters = LoadSize(bits + kEnhMillimeters);
  if (headerSize >= kEnhMicrometers) {
    h.cbPixelFormat = LoadLittle32(bits + kEnhPixelFormatSize);
    h.offPixelFormat = LoadLittle32(bits + kEnhPixelFormatOffset);
    h.bOpenGL = LoadLittle32(bits + kEnhOpenGL);
  }
  if (headerSize >= kEnhHeaderSize) h.szlMicrometers = LoadSize(bits + kEnhMicrometers);

  if (h.nHandles < 1) return false;
  if (h.nDescription) {
    // Two bytes a unit, inside the header record, after its fixed fields.
    const uint64_t end = uint64_t(h.offDescription) + uint64_t(h.nDescription) * 2;
    if (h.offDescription < kEnhHeaderBaseSize || end > headerSize) return false;
  }
  info->headerSize = headerSize;
  info->bytes = bytes;
  return true;
}
}  // namespace platform::gdi_detail
