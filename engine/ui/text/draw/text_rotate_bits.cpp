// Turning the pixels of a pixmap a quarter into another pixmap of the
// turned shape. Rows are the host form that IGetHostBits reads: pixels of
// fewer than 8 bits packed from the high bits of each byte, wider ones
// whole bytes. A source pixel (x, y) of a w x h pixmap goes to
// (h - 1 - y, x) turning clockwise and to (y, w - 1 - x) turning
// counter-clockwise, so that the text's first line ends at the right or
// at the left.
#include <cstring>
#include <vector>

#include "zr/debug.h"
#include "zr/text_draw.h"

namespace {

bool KnownDepth(int32 depth) {
  switch (depth) {
    case 1:
    case 4:
    case 8:
    case 15:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
  }
}

// Bits a pixel takes in the rows.
int32 PixelBits(int32 depth) { return depth == 15 ? 16 : depth; }

struct Rows {
  std::vector<uInt8> bytes;
  int32 rowBytes = 0;
  int32 bits = 0;
  uInt32 Get(int32 x, int32 y) const {
    const uInt8 *row = bytes.data() + size_t(y) * size_t(rowBytes);
    if (bits >= 8) {
      uInt32 value = 0;
      std::memcpy(&value, row + x * (bits / 8), size_t(bits / 8));
      return value;
    }
    const int32 at = x * bits;
    return (row[at / 8] >> (8 - bits - at % 8)) & ((1u << bits) - 1);
  }
  void Set(int32 x, int32 y, uInt32 value) {
    uInt8 *row = bytes.data() + size_t(y) * size_t(rowBytes);
    if (bits >= 8) {
      std::memcpy(row + x * (bits / 8), &value, size_t(bits / 8));
      return;
    }
    const int32 at = x * bits, shift = 8 - bits - at % 8;
    const auto mask = uInt8(((1u << bits) - 1) << shift);
    row[at / 8] = uInt8((row[at / 8] & ~mask) | ((value << shift) & mask));
  }
};

// The whole pixmap's rect, rowBytes and size at the depth (0: its own,
// given back); false when they cannot be had.
bool Measure(ImageID image, int32 *depth, Rect *rect, int32 *rowBytes, int32 *size) {
  *rect = Rect{};
  *rowBytes = 0;
  *size = 0;
  if (IGetHostBits(image, 0, depth, rect, rowBytes, size, nullptr, nullptr) != kErrNone) return false;
  (void)IGetRect(image, rect);
  return !DEmptyRect(rect);
}

}  // namespace

MgErr TXRotateBits(ImageID source, ImageID destination, Bool32 clockwise) {
  int32 depth = 0, sourceRowBytes = 0, sourceSize = 0;
  Rect from{};
  if (!Measure(source, &depth, &from, &sourceRowBytes, &sourceSize)) return 1;
  int32 destDepth = depth, destRowBytes = 0, destSize = 0;
  Rect to{};
  if (!Measure(destination, &destDepth, &to, &destRowBytes, &destSize)) return 1;
  const int32 w = RectWidth(&from), h = RectHeight(&from);
  if (RectWidth(&to) != h || RectHeight(&to) != w) return 1;

  Rows in{std::vector<uInt8>(size_t(sourceSize)), sourceRowBytes, PixelBits(depth)};
  Rows out{std::vector<uInt8>(size_t(destSize)), destRowBytes, PixelBits(depth)};
  if (IGetHostBits(source, 0, &depth, &from, &sourceRowBytes, &sourceSize, in.bytes.data(), nullptr) != kErrNone)
    return 1;
  if (!KnownDepth(depth)) {
    DInternalWarn("Unknown color depth");
  } else {
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) {
        if (clockwise)
          out.Set(h - 1 - y, x, in.Get(x, y));
        else
          out.Set(y, w - 1 - x, in.Get(x, y));
      }
  }
  return IPutHostBits(destination, 0, depth, &to, destRowBytes, out.bytes.data(), destSize) == kErrNone ? 0 : 1;
}
