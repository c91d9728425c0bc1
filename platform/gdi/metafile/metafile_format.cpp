// Reading the header of an enhanced metafile from outside bytes.
#include "platform/gdi/metafile/metafile_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/little_endian.h"

namespace platform::gdi_detail {
namespace {
// Checks the bytes of an enhanced metafile and converts between its frame and device pixels.
// ReadEnhHeader decodes the header and leaves headerSize and bytes in an EnhHeaderInfo.
// NextEnhRecord trusts those two numbers as the start and end of its walk, so it needs info that
// ReadEnhHeader accepted for the same bytes. EnhFramePixels and PixelsToFrame convert in opposite
// directions and touch no raw bytes.
RECT LoadRect(const uint8_t *p) {
  return {LoadLittleS32(p), LoadLittleS32(p + 4), LoadLittleS32(p + 8), LoadLittleS32(p + 12)};
}
SIZE LoadSize(const uint8_t *p) { return {LoadLittleS32(p), LoadLittleS32(p + 4)}; }

// round(value * pixels / units), halves away from zero; false past 2^31.
bool FrameToPixels(int32_t value, double pixels, double units, int32_t *out) {
  const double scaled = std::round(double(value) * pixels / units);
  // The range is tested on the double because casting one outside int32_t is undefined.
  if (!(std::fabs(scaled) < 2147483648.0)) return false;
  *out = int32_t(scaled);
  return true;
}
}  // namespace

bool EnhFramePixels(const ENHMETAHEADER &h, RECT *pixels) {
  if (h.szlDevice.cx <= 0 || h.szlDevice.cy <= 0) return false;
  // Both axes must have micrometres, or both fall back to millimetres. Either way 320 mm becomes
  // 32000 units, so on a device 1280 pixels wide frame coordinate 2500 is pixel 100.
  const bool micrometres = h.szlMicrometers.cx > 0 && h.szlMicrometers.cy > 0;
  if (!micrometres && (h.szlMillimeters.cx <= 0 || h.szlMillimeters.cy <= 0)) return false;
  // Hundredths of a millimetre in the device's width and height.
  const double unitsX = micrometres ? h.szlMicrometers.cx / 10.0 : h.szlMillimeters.cx * 100.0;
  const double unitsY = micrometres ? h.szlMicrometers.cy / 10.0 : h.szlMillimeters.cy * 100.0;
  RECT p;
  if (!FrameToPixels(h.rclFrame.left, h.szlDevice.cx, unitsX, &p.left) ||
      !FrameToPixels(h.rclFrame.right, h.szlDevice.cx, unitsX, &p.right) ||
      !FrameToPixels(h.rclFrame.top, h.szlDevice.cy, unitsY, &p.top) ||
      !FrameToPixels(h.rclFrame.bottom, h.szlDevice.cy, unitsY, &p.bottom))
    return false;
  // Widened before subtracting, as two 32-bit edges can lie further apart than 32 bits hold.
  const int64_t width = int64_t(p.right) - p.left + 1, height = int64_t(p.bottom) - p.top + 1;
  if (width < 1 || height < 1 || width > kMaxEnhPictureSide || height > kMaxEnhPictureSide) return false;
  *pixels = p;
  return true;
}

bool EnhBoundsFit(const RECT &b) {
  // Only the upper limit is tested: right < left gives a width of zero or less and passes.
  return int64_t(b.right) - b.left + 1 <= kMaxEnhPictureSide && int64_t(b.bottom) - b.top + 1 <= kMaxEnhPictureSide;
}

EnhStep NextEnhRecord(const uint8_t *bits, const EnhHeaderInfo &info, uint32_t *offset, EnhRecord *record) {
  if (*offset == info.bytes) return EnhStep::kEnd;
  // The first test keeps the subtraction from wrapping below zero.
  if (*offset > info.bytes || info.bytes - *offset < 8) return EnhStep::kBad;
  const uint8_t *at = bits + *offset;
  const uint32_t size = LoadLittle32(at + 4);
  // Comparing with the bytes left avoids a sum that could wrap, and the minimum of 8 makes each
  // step advance.
  if (size < 8 || size % 4 || size > info.bytes - *offset) return EnhStep::kBad;
  *record = EnhRecord{at, LoadLittle32(at), size};
  *offset += size;
  return EnhStep::kRecord;
}

int32_t PixelsToFrame(int32_t pixels, int32_t devicePixels, int32_t micrometres) {
  if (devicePixels <= 0 || micrometres <= 0) return 0;
  // Below 2^31 times 2^31: no product overflows.
  const uint64_t n = uint64_t(pixels < 0 ? -int64_t(pixels) : int64_t(pixels)) * uint64_t(micrometres);
  const uint64_t d = uint64_t(devicePixels) * 10;
  // Rounds the magnitude, so halves go away from zero: -1 pixel of 1000 across 255000 micrometres
  // is 255000 / 10000, 25 with remainder 5000, giving -26.
  const int64_t q = int64_t(n / d + (2 * (n % d) >= d ? 1 : 0));
  return int32_t(std::clamp<int64_t>(pixels < 0 ? -q : q, INT32_MIN, INT32_MAX));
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
  // Fields a short header lacks stay zero, and zero micrometres is what sends EnhFramePixels to
  // the millimetres.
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
  // A 104-byte header has the pixel format fields but only half of the micrometre size, which is
  // then left zero.
  if (headerSize >= kEnhMicrometers) {
    h.cbPixelFormat = LoadLittle32(bits + kEnhPixelFormatSize);
    h.offPixelFormat = LoadLittle32(bits + kEnhPixelFormatOffset);
    h.bOpenGL = LoadLittle32(bits + kEnhOpenGL);
  }
  if (headerSize >= kEnhHeaderSize) h.szlMicrometers = LoadSize(bits + kEnhMicrometers);

  if (h.nHandles < 1) return false;
  // The sum is 64-bit because doubling a count of 0x80000000 would wrap to 0 in 32 bits.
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
