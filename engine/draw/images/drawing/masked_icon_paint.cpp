// Masked icons on printing ports, which cannot mask: every pixel whose
// mask bit is set is painted as a rectangle of the destination.
//
// Neighbouring pixels of one value are painted together: each row is
// scanned from left to right, a run of opaque pixels of one value not yet
// painted forms a rectangle, and the rectangle grows downward while the
// rows below repeat the run. A pixel's rectangle is mapped from the source
// rect to the destination and enlarged by one at the bottom and the right,
// so that rounding leaves no gaps between neighbours.
#include <cstring>

#include "draw/images/image_drawing.h"
#include "platform/big_endian.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace {
constexpr int32 kMaskedIconSide = 32;

// An icon's pixels: 32 rows of 32 pixels of 1, 4 or 8 bits (the leftmost
// in the high bits), and its mask's 32 rows of one big-endian word.
class IconPixels {
 public:
  IconPixels(UHandle bits, UHandle mask, int32 depth) : bits_(bits), mask_(mask), depth_(depth) {}
  // Pixels the handles do not hold read as clear.
  bool Opaque(int32 h, int32 v) const {
    if (!mask_ || AZGetHandleSize(mask_) < (v + 1) * 4) return false;
    return platform::LoadBig32(*mask_ + v * 4) >> (31 - h) & 1;
  }
  int32 Value(int32 h, int32 v) const {
    const int32 bit = (v * kMaskedIconSide + h) * depth_;
    if (!bits_ || AZGetHandleSize(bits_) <= bit / 8) return 0;
    const uInt8 byte = uInt8((*bits_)[bit / 8]);
    return byte >> (8 - depth_ - bit % 8) & ((1 << depth_) - 1);
  }

 private:
  UHandle bits_, mask_;
  int32 depth_;
};

void SelectPixelPen(int32 value, int32 depth, DColor fore, DColor back, DColor foreBW, DColor backBW) {
  if (depth == 1) {
    if (value)
      DSelectNormPen(fore, foreBW);
    else
      DSelectNormPen(back, backBW);
    return;
  }
  const DColor colour = MIndexToDColor(value, depth);
  DSelectNormPen(colour, colour == kImageWhite ? kImageWhite : kImageBlack);
}
}  // namespace

void IPaintMaskedIcon(ImageID image, ImageID mask, const Rect *source, const Rect *dest, DColor fore, DColor back,
                      DColor foreBW, DColor backBW) {
  const ImageEntry *entry = IValidEntry(image);
  const int32 depth = entry->kind == kIconImage ? 1 : entry->kind == kIcl4Image ? 4 : entry->kind == kIcl8Image ? 8 : 0;
  if (!depth) {
    DInternalWarn("Can't mask a non-icon bitmap image");
    return;
  }
  const IconPixels icon(IHandleWord(entry, 0), IHandleWord(IValidEntry(mask), 0), depth);
  const int32 left = source->left < 0 ? 0 : source->left, top = source->top < 0 ? 0 : source->top;
  const int32 right = source->right > kMaskedIconSide ? kMaskedIconSide : source->right;
  const int32 bottom = source->bottom > kMaskedIconSide ? kMaskedIconSide : source->bottom;
  bool painted[kMaskedIconSide][kMaskedIconSide];
  std::memset(painted, 0, sizeof painted);
  auto joins = [&](int32 h, int32 v, int32 value) {
    return !painted[v][h] && icon.Opaque(h, v) && icon.Value(h, v) == value;
  };
  for (int32 v = top; v < bottom; ++v) {
    for (int32 h = left; h < right; ++h) {
      if (painted[v][h] || !icon.Opaque(h, v)) continue;
      const int32 value = icon.Value(h, v);
      int32 end = h + 1;
      while (end < right && joins(end, v, value)) ++end;
      int32 below = v + 1;
      for (; below < bottom; ++below) {
        bool repeats = true;
        for (int32 x = h; x < end && repeats; ++x) repeats = joins(x, below, value);
        if (!repeats) break;
      }
      for (int32 y = v; y < below; ++y)
        for (int32 x = h; x < end; ++x) painted[y][x] = true;
      Rect r{int16(v), int16(h), int16(below), int16(end)};
      DMapRect(&r, source, dest);
      ++r.bottom;
      ++r.right;
      SelectPixelPen(value, depth, fore, back, foreBW, backBW);
      DPaintRect(&r);
      h = end - 1;
    }
  }
}
