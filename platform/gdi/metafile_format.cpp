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

}  // namespace

// Gives hundredths of a millimetre, hence the 10 in the divisor. For 100 pixels on a device of
// 1920 pixels and 508000 micrometres, 50800000 / 19200 is 2645 with 16000 left over; twice that
// reaches the divisor, so the result is 2646. A device without a positive size gives 0.
int32_t PixelsToFrame(int32_t pixels, int32_t devicePixels, int32_t micrometres) {
  if (devicePixels <= 0 || micrometres <= 0) return 0;
  // Below 2^31 times 2^31: no product overflows.
  const uint64_t n = uint64_t(pixels < 0 ? -int64_t(pixels) : int64_t(pixels)) * uint64_t(micrometres);
  const uint64_t d = uint64_t(devicePixels) * 10;
  const int64_t q = int64_t(n / d + (2 * (n % d) >= d ? 1 : 0));
  return int32_t(std::clamp<int64_t>(pixels < 0 ? -q : q, INT32_MIN, INT32_MAX));
}

bool ReadEnhHeader(const uint8_t *bits, size_t size, EnhHeaderInfo *info) {
  // The base size must be present before any fixed field is loaded.
  if (!bits || size < kEnhHeaderBaseSize) return false;
  const uint32_t headerSize = LoadLittle32(bits + kEnhSize);
  const uint32_t bytes = LoadLittle32(bits + kEnhBytes);
  if (LoadLittle32(bits + kEnhType) != EMR_HEADER || LoadLittle32(bits + kEnhSignatureAt) != kEnhSignature)
    return false;
  if (headerSize < kEnhHeaderBaseSize || headerSize % 4 || headerSize > size) return false;
  // The metafile may be shorter than the bytes given, but never shorter than its own header.
  if (bytes < headerSize || bytes % 4 || bytes > size) return false;

  ENHMETAHEADER &h = info->header;
  // Cleared first, so fields that a shorter header lacks read as zero. The checks further down can
  // still fail after this, so info is meaningful only when the result is true.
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
  // The header comes in growing sizes. The offset of the micrometre field is used as the size
  // needed for the pixel format fields before it, and the micrometres need the full header size.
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
    // The end is summed in 64 bits, so a huge length can't wrap back inside the header. An offset
    // of 108 with 20 units ends at 148 and needs a header of at least that size.
    if (h.offDescription < kEnhHeaderBaseSize || end > headerSize) return false;
  }
  info->headerSize = headerSize;
  info->bytes = bytes;
  return true;
}
}  // namespace platform::gdi_detail
