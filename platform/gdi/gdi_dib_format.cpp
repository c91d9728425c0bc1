// Headers of device-independent bitmaps, read from outside bytes.
//
// A header block is the header, the three colour masks a 40-byte header
// with BI_BITFIELDS carries after it, and the colour table. Every field is
// checked against the others and against the block's size before a
// format is answered: the header's own size, width and height (positive
// and within kMaxDibSide and kMaxDibPixels), planes, bit count, compression
// (only uncompressed rows and bit fields), masks (contiguous, apart, within
// the pixel), used colours (no more than the depth can index), the image
// size (not smaller than the rows), and the room of the colour table.
// Fields are read at their byte offsets, little-endian.
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace {
constexpr int64_t kMaxDibSide = int64_t(1) << 16;
constexpr int64_t kMaxDibPixels = int64_t(1) << 26;
constexpr size_t kMaskBytes = 12;

uint32_t U32(const uint8_t *p, size_t offset) {
  return uint32_t(p[offset]) | uint32_t(p[offset + 1]) << 8 | uint32_t(p[offset + 2]) << 16 |
         uint32_t(p[offset + 3]) << 24;
}
uint16_t U16(const uint8_t *p, size_t offset) { return uint16_t(p[offset] | p[offset + 1] << 8); }

// One run of set bits, within the pixel's bits.
bool MaskShape(uint32_t mask, int bitCount) {
  if (mask == 0 || (bitCount < 32 && mask >> bitCount)) return false;
  const uint32_t low = mask & (~mask + 1);
  return ((mask + low) & mask) == 0;
}

bool MasksFit(const uint32_t (&masks)[3], int bitCount) {
  for (uint32_t m : masks)
    if (!MaskShape(m, bitCount)) return false;
  return !(masks[0] & masks[1]) && !(masks[0] & masks[2]) && !(masks[1] & masks[2]);
}

void DefaultMasks(DibFormat *f) {
  if (f->bitCount == 16) {
    f->masks[0] = 0x7C00, f->masks[1] = 0x03E0, f->masks[2] = 0x001F;
  } else {
    f->masks[0] = 0xFF0000, f->masks[1] = 0xFF00, f->masks[2] = 0xFF;
  }
}

bool SidesFit(const DibFormat &f) {
  return f.width > 0 && f.height > 0 && f.width <= kMaxDibSide && f.height <= kMaxDibSide &&
         int64_t(f.width) * f.height <= kMaxDibPixels;
}

size_t RowBytes(const DibFormat &f) { return size_t((int64_t(f.width) * f.bitCount + 31) / 32 * 4); }

bool ReadCore(const uint8_t *p, DibFormat *f) {
  f->width = U16(p, 4);
  f->height = U16(p, 6);
  f->bitCount = U16(p, 10);
  if (U16(p, 8) != 1) return false;
  if (f->bitCount != 1 && f->bitCount != 4 && f->bitCount != 8 && f->bitCount != 24) return false;
  f->colours = f->bitCount <= 8 ? 1 << f->bitCount : 0;
  f->coreTable = true;
  f->tableOffset = kCoreHeaderSize;
  return true;
}

bool ReadInfo(const uint8_t *p, uint32_t headerSize, size_t size, DibFormat *f) {
  const int32_t width = int32_t(U32(p, 4)), height = int32_t(U32(p, 8));
  const uint32_t compression = U32(p, 16), imageSize = U32(p, 20), used = U32(p, 32);
  f->bitCount = U16(p, 14);
  if (U16(p, 12) != 1 || width <= 0 || height == 0 || height == INT32_MIN) return false;
  f->width = width;
  f->height = height < 0 ? -height : height;
  f->topDown = height < 0;
  switch (f->bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
      if (compression != BI_RGB) return false;
      break;
    case 16:
    case 32:
      if (compression != BI_RGB && compression != BI_BITFIELDS) return false;
      break;
    default: return false;
  }
  f->tableOffset = headerSize;
  if (compression == BI_BITFIELDS) {
    size_t at = kV4RedMaskOffset;
    if (headerSize == kInfoHeaderSize) {
      if (size < kInfoHeaderSize + kMaskBytes) return false;
      at = kInfoHeaderSize;
      f->tableOffset += kMaskBytes;
    }
    for (int i = 0; i < 3; ++i) f->masks[i] = U32(p, at + 4 * size_t(i));
    if (!MasksFit(f->masks, f->bitCount)) return false;
  } else if (f->bitCount == 16 || f->bitCount == 32) {
    DefaultMasks(f);
  }
  const uint32_t most = f->bitCount <= 8 ? 1u << f->bitCount : 256;
  if (used > most || !SidesFit(*f)) return false;
  f->colours = used ? int(used) : f->bitCount <= 8 ? 1 << f->bitCount : 0;
  return imageSize == 0 || uint64_t(imageSize) >= uint64_t(RowBytes(*f)) * uint64_t(f->height);
}
}  // namespace

DibFormat PlainFormat(int width, int height, int bitCount, size_t rowBytes) {
  DibFormat f;
  f.width = width;
  f.height = height;
  f.topDown = true;
  f.bitCount = bitCount;
  f.rowBytes = rowBytes;
  if (bitCount == 1) {
    f.colours = 2;
    f.table[1] = 0xFFFFFF;
  } else {
    DefaultMasks(&f);
  }
  return f;
}

bool ReadDibFormat(const void *info, size_t size, bool withTable, DibFormat *f) {
  if (!info || size < 4) return false;
  const auto *p = static_cast<const uint8_t *>(info);
  *f = DibFormat{};
  const uint32_t headerSize = U32(p, 0);
  if (headerSize > size) return false;
  if (headerSize == kCoreHeaderSize) {
    if (!ReadCore(p, f)) return false;
  } else if (headerSize == kInfoHeaderSize || headerSize == kV4HeaderSize) {
    if (!ReadInfo(p, headerSize, size, f)) return false;
  } else {
    return false;
  }
  if (!SidesFit(*f)) return false;
  f->rowBytes = RowBytes(*f);
  const size_t entryBytes = f->coreTable ? 3 : 4;
  if (f->tableOffset > size || size - f->tableOffset < size_t(f->colours) * entryBytes) return false;
  // Tables of deeper pixels are carried, not used.
  if (withTable && f->bitCount <= 8) {
    for (int i = 0; i < f->colours; ++i) {
      const uint8_t *e = p + f->tableOffset + size_t(i) * entryBytes;
      f->table[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    }
  }
  return true;
}
}  // namespace platform::gdi_detail
