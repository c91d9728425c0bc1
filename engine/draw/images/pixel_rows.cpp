// Pixel rows between depths, and from the device's form to the engine's.
//
// The engine's rows (host form): 1 bit a pixel with 1 black; 4 and 8 bits
// indices into the engine's 16- and 256-colour tables (M indices); 16 bits
// x-5-5-5; 24 bits R, G, B; 32 bits 0, R, G, B. Pixels below 8 bits are
// packed leftmost first, most significant bits first. Device-independent
// rows differ: 1 bit is 1 white, indices are into the rows' own colour
// table, 24 and 32 bits run B, G, R(, 0).
//
// 16-bit pixels are read low byte first (the device's order, which host
// rows of a 16-bit pixmap keep) and written high byte first when they are
// converted from another depth.
#include <algorithm>
#include <cstring>

#include "draw/images/image_entries.h"
#include "zr/debug.h"

namespace {
// A depth whose pixels the converters read and write: 15 is taken as 16.
int32 PixelDepth(int32 depth) { return depth == 15 ? 16 : depth; }

bool Packed(int32 depth) { return depth == 1 || depth == 2 || depth == 4 || depth == 8; }

bool Known(int32 depth) { return Packed(depth) || depth == 16 || depth == 24 || depth == 32; }

// Reads pixels of one depth as colours; indexed depths go through a
// table of their M indices' colours, made once.
class PixelReader {
 public:
  explicit PixelReader(int32 depth) : depth_(depth) {
    if (Packed(depth))
      for (int32 i = 0; i < 1 << depth; ++i) colours_[i] = MIndexToDColor(i, depth);
  }
  DColor At(const uInt8 *row, int32 x) const {
    switch (depth_) {
      case 16: {
        const uInt32 p = uInt32(row[2 * x]) | uInt32(row[2 * x + 1]) << 8;
        return Widen(p >> 10) << 16 | Widen(p >> 5) << 8 | Widen(p);
      }
      case 24: return uInt32(row[3 * x]) << 16 | uInt32(row[3 * x + 1]) << 8 | row[3 * x + 2];
      case 32: return uInt32(row[4 * x + 1]) << 16 | uInt32(row[4 * x + 2]) << 8 | row[4 * x + 3];
      default: {
        const int32 bit = x * depth_;
        return colours_[(row[bit >> 3] >> (8 - depth_ - (bit & 7))) & ((1 << depth_) - 1)];
      }
    }
  }

 private:
  static uInt32 Widen(uInt32 c) {
    c &= 0x1F;
    return c << 3 | c >> 2;
  }
  int32 depth_;
  DColor colours_[256] = {};
};

void WritePixel(uInt8 *row, int32 x, int32 depth, DColor c) {
  const uInt32 r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
  switch (depth) {
    case 16: {
      const uInt32 p = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
      row[2 * x] = uInt8(p >> 8);
      row[2 * x + 1] = uInt8(p);
      return;
    }
    case 24: row[3 * x] = uInt8(r), row[3 * x + 1] = uInt8(g), row[3 * x + 2] = uInt8(b); return;
    case 32: row[4 * x] = 0, row[4 * x + 1] = uInt8(r), row[4 * x + 2] = uInt8(g), row[4 * x + 3] = uInt8(b); return;
    default: {
      const int32 bit = x * depth, shift = 8 - depth - (bit & 7);
      const uInt8 mask = uInt8(((1 << depth) - 1) << shift);
      row[bit >> 3] = uInt8((row[bit >> 3] & ~mask) | ((DColorToMIndex(c, depth) << shift) & mask));
    }
  }
}
}  // namespace

void ConvertPixelRows(const uInt8 *source, uInt8 *destination, const Rect *sourceRect, const Rect *wantedRect,
                      int32 sourceDepth, int32 destinationDepth, int32 sourceStride, int32 destinationRowBytes) {
  sourceDepth = PixelDepth(sourceDepth);
  destinationDepth = PixelDepth(destinationDepth);
  if (!Known(sourceDepth)) {
    DWarn("What color depth is this?");
    return;
  }
  if (!Known(destinationDepth)) {
    DWarn("What dest depth is this?");
    return;
  }
  const int32 width = wantedRect->right - wantedRect->left, height = wantedRect->bottom - wantedRect->top;
  if (width <= 0 || height <= 0 || !DRectInRect(wantedRect, sourceRect)) return;
  const int32 firstBit = (wantedRect->left - sourceRect->left) * sourceDepth;
  const uInt8 *first = source + (wantedRect->top - sourceRect->top) * sourceStride;
  if (sourceDepth == destinationDepth && firstBit % 8 == 0) {
    // Whole bytes: rows are copied, no further than either row reaches.
    const int32 start = firstBit / 8;
    const int32 bytes = std::min(destinationRowBytes, sourceStride - start);
    for (int32 y = 0; y < height; ++y)
      std::memcpy(destination + y * destinationRowBytes, first + y * sourceStride + start, size_t(bytes));
    return;
  }
  const PixelReader reader(sourceDepth);
  const int32 firstPixel = wantedRect->left - sourceRect->left;
  for (int32 y = 0; y < height; ++y) {
    const uInt8 *from = first + y * sourceStride;
    uInt8 *to = destination + y * destinationRowBytes;
    for (int32 x = 0; x < width; ++x) WritePixel(to, x, destinationDepth, reader.At(from, firstPixel + x));
  }
}

void WinBitsToDColorBits(uInt8 *bits, const DColor *table, const Rect *rect, int32 depth, int32 stride) {
  const int32 width = rect->right - rect->left, height = rect->bottom - rect->top;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) {
    DWarn("WinBitsToDColorBits: invalid depth");
    return;
  }
  if (width <= 0 || height <= 0) return;
  uInt8 mIndex[256] = {};
  if (depth == 4 || depth == 8)
    for (int32 i = 0; i < 1 << depth; ++i) mIndex[i] = DColorToMIndex(table[i], depth);
  for (int32 y = 0; y < height; ++y) {
    uInt8 *row = bits + y * stride;
    switch (depth) {
      case 1:
        for (int32 i = 0; i < stride; ++i) row[i] = uInt8(~row[i]);
        break;
      case 4:
        for (int32 i = 0; i < (width + 1) / 2; ++i) row[i] = uInt8(mIndex[row[i] >> 4] << 4 | mIndex[row[i] & 0xF]);
        break;
      case 8:
        for (int32 i = 0; i < width; ++i) row[i] = mIndex[row[i]];
        break;
      case 24:
        for (int32 i = 0; i < width; ++i) std::swap(row[3 * i], row[3 * i + 2]);
        break;
      case 32:
        for (int32 i = 0; i < width; ++i) {
          uInt32 word;
          std::memcpy(&word, row + 4 * i, 4);
          word = __builtin_bswap32(word);
          std::memcpy(row + 4 * i, &word, 4);
        }
        break;
      default: break;  // 16 bits stay as they are
    }
  }
}
