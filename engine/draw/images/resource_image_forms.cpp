// Checks of the stored image forms against their sizes, made before a
// loader reads them: every offset a header names is tested against the
// bytes held, in 64-bit arithmetic so that no product wraps.
#include "draw/images/resource_image_forms.h"

#include <cstring>

#include "platform/big_endian.h"
#include "platform/gdi/gdi.h"

namespace {
constexpr int32 kDsimPlainAt = 16, kDsimExtendedAt = 18, kDsimMarkerAt = 14;
constexpr int32 kWdibHeaderBytes = 40;
constexpr int32 kMaxImageSide = 32767;  // bounds are 16-bit rects

bool BmapFits(const uInt8 *data, int32 size) {
  if (size < kBmapRowsAt) return false;
  const int32 height = int16(platform::LoadBig16(data + kBmapHeightAt));
  const int32 width = int16(platform::LoadBig16(data + kBmapWidthAt));
  if (height < 0 || width < 0) return false;
  const int64_t rowBytes = (int64_t(width) + 15) / 16 * 2;
  return kBmapRowsAt + rowBytes * height <= size;
}

// The header of a 'WDIB' as the loader will use it: in machine order when
// its size word reads 40 big-endian, else as stored.
platform::BITMAPINFOHEADER WdibHeader(const uInt8 *data) {
  platform::BITMAPINFOHEADER h{};
  if (platform::LoadBig32(data) != uInt32(kWdibHeaderBytes)) {
    std::memcpy(&h, data, sizeof h);
    return h;
  }
  h.biSize = platform::LoadBig32(data);
  h.biWidth = int32_t(platform::LoadBig32(data + 4));
  h.biHeight = int32_t(platform::LoadBig32(data + 8));
  h.biPlanes = platform::LoadBig16(data + 12);
  h.biBitCount = platform::LoadBig16(data + 14);
  h.biCompression = platform::LoadBig32(data + 16);
  h.biSizeImage = platform::LoadBig32(data + 20);
  h.biXPelsPerMeter = int32_t(platform::LoadBig32(data + 24));
  h.biYPelsPerMeter = int32_t(platform::LoadBig32(data + 28));
  h.biClrUsed = platform::LoadBig32(data + 32);
  h.biClrImportant = platform::LoadBig32(data + 36);
  return h;
}

// An uncompressed bottom-up device-independent bitmap of a depth the
// platform draws, whose colour table and rows lie within the data.
bool WdibFits(const uInt8 *data, int32 size) {
  if (size < kWdibHeaderBytes) return false;
  const platform::BITMAPINFOHEADER h = WdibHeader(data);
  if (h.biSize != uInt32(kWdibHeaderBytes) || h.biPlanes != 1 || h.biCompression != 0) return false;
  if (h.biWidth <= 0 || h.biWidth > kMaxImageSide || h.biHeight <= 0 || h.biHeight > kMaxImageSide) return false;
  const uInt32 depth = h.biBitCount;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
  const int64_t tableMax = depth <= 8 ? int64_t(1) << depth : 0;
  if (h.biClrUsed > uInt32(tableMax > 0 ? tableMax : 256)) return false;
  const int64_t colours = h.biClrUsed ? int64_t(h.biClrUsed) : tableMax;
  const int64_t rowBytes = (int64_t(h.biWidth) * depth + 31) / 32 * 4;
  return kWdibHeaderBytes + colours * 4 + rowBytes * h.biHeight <= size;
}
}  // namespace

bool DsimLayoutOf(const uInt8 *data, int32 size, DsimLayout *out) {
  if (size < kDsimPlainAt) return false;
  const bool extended = size >= kDsimExtendedAt && platform::LoadBig32(data + kDsimMarkerAt) == 0;
  out->bounds = Rect{int16(platform::LoadBig16(data)), int16(platform::LoadBig16(data + 2)),
                     int16(platform::LoadBig16(data + 4)), int16(platform::LoadBig16(data + 6))};
  out->depth = int16(platform::LoadBig16(data + 8));
  out->toolCount = extended ? 0 : int16(platform::LoadBig16(data + 10));
  out->recordsAt = extended ? kDsimExtendedAt : kDsimPlainAt;
  out->length = size - out->recordsAt;
  return true;
}

bool IStoredFormFits(int32 kind, const uInt8 *data, int32 size) {
  if (!data || size < 0) return false;
  switch (kind & 0xFF) {
    case kIconImage:
    case kIcl4Image:
    case kIcl8Image:
    case kIconMaskImage: return size >= IIconByteCount(kind & 0xFF);
    case kCursorImage: return size >= kCursBytes;
    case kPixmapImage: return BmapFits(data, size);
    case kPictureImage: return size >= kDsimPlainAt;
    case kDIBImage: return WdibFits(data, size);
    default: return true;
  }
}

bool WdibToMachineOrder(uInt8 *data, int32 size) {
  if (size < kWdibHeaderBytes || platform::LoadBig32(data) != uInt32(kWdibHeaderBytes)) return false;
  const platform::BITMAPINFOHEADER h = WdibHeader(data);
  std::memcpy(data, &h, sizeof h);
  return true;
}
