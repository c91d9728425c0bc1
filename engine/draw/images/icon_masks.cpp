// Masks made for icon families whose file holds none: everything but the
// white area that touches the border of the 32 x 32 square.
//
// The mask starts with every bit set. Each border pixel is a seed: from a
// seed that is background (its mask bit still set, and white in every
// member present: a clear one-bit bit, a four-bit nibble 0, an eight-bit
// byte 0) a four-connected scan-line fill clears the mask bit of every
// background pixel it reaches.
//
// The fill keeps the spans still to be looked at on a fixed stack of 256
// entries {row, left, right, direction}, each a signed byte. A span is the
// run [left, right] of the row before; direction (+1 or -1) says which
// neighbouring row to scan next. When the stack is full further spans are
// dropped, so a very ragged white area may keep some of its bits set: the
// mask then covers more than it must, never less.
#include <cstring>

#include "draw/images/resource_image_forms.h"
#include "platform/big_endian.h"
#include "zr/memory.h"

namespace {
constexpr int32 kSide = 32;
constexpr int32 kSpanStackSize = 256;

struct Span {
  int8 row, left, right, direction;
};

class MaskFill {
 public:
  MaskFill(const uInt8 *oneBit, const uInt8 *fourBit, const uInt8 *eightBit) {
    for (int32 y = 0; y < kSide; ++y) {
      mask_[y] = 0xFFFFFFFFu;
      white_[y] = WhiteRow(y, oneBit, fourBit, eightBit);
    }
  }

  // Fills from every border pixel in turn: the left and right ends of
  // each row from the top, then the top and bottom pixels of each column
  // between them from the left. A pixel that is not background is never
  // background later (fills only clear bits), so the border pixels that
  // are not are passed over a word at a time.
  void FillFromBorder() {
    for (int32 y = 0; y < kSide; ++y) {
      if (BackgroundRow(y) & kLeftBit) FillFrom(0, y);
      if (BackgroundRow(y) & kRightBit) FillFrom(kSide - 1, y);
    }
    for (int32 x = 1; x < kSide - 1; ++x) {
      const uInt32 ahead = ((BackgroundRow(0) | BackgroundRow(kSide - 1)) & ~(kLeftBit | kRightBit)) << x;
      if (!ahead) break;  // bit 31 is x
      x += __builtin_clz(ahead);
      if (Background(x, 0)) FillFrom(x, 0);
      if (Background(x, kSide - 1)) FillFrom(x, kSide - 1);
    }
  }

  void Store(uInt8 *out) const {
    for (int32 y = 0; y < kSide; ++y) platform::StoreBig32(out + 4 * y, mask_[y]);
  }

 private:
  static constexpr uInt32 kLeftBit = 0x80000000u, kRightBit = 1u;

  // The four-connected fill from background pixel (x, y).
  void FillFrom(int32 x, int32 y) {
    depth_ = 0;
    Push(y, x, x, 1);
    Push(y + 1, x, x, -1);
    while (depth_ > 0) {
      const Span s = stack_[--depth_];
      const int32 y1 = s.row + s.direction;
      if (y1 < 0 || y1 >= kSide) continue;
      int32 left = s.left, right = s.right, dir = s.direction;
      int32 at = left;
      // Leftward from the span's left end.
      const int32 leftward = RunLeftFrom(at, y1);
      ClearRun(at - leftward + 1, leftward, y1);
      at -= leftward;
      int32 start;
      if (at >= left) goto skip;
      start = at + 1;
      if (start < left) Push(y1, start, left - 1, -dir);
      at = left + 1;
      do {
        {
          const int32 rightward = RunRightFrom(at, y1);
          ClearRun(at, rightward, y1);
          at += rightward;
        }
        Push(y1, start, at - 1, dir);
        if (at > right + 1) Push(y1, right + 1, at - 1, -dir);
      skip:
        at = NextBackground(at + 1, right, y1);
        start = at;
      } while (at <= right);
    }
  }

  // The row's pixels that are white in every member present, one bit each
  // in the mask's order (bit 31 the leftmost), worked out once so that the
  // fill tests a pixel with one lookup.
  static uInt32 WhiteRow(int32 y, const uInt8 *oneBit, const uInt8 *fourBit, const uInt8 *eightBit) {
    uInt32 white = 0xFFFFFFFFu;
    if (oneBit) white &= ~platform::LoadBig32(oneBit + 4 * y);
    for (int32 x = 0; x < kSide && (fourBit || eightBit); ++x) {
      const bool drawn = (fourBit && (fourBit[y * 16 + x / 2] >> (x % 2 ? 0 : 4) & 0xF)) ||
                         (eightBit && eightBit[y * kSide + x]);
      if (drawn) white &= ~(1u << (31 - x));
    }
    return white;
  }
  // Background pixels: white and not yet cleared. Runs of them are found a
  // row word at a time.
  uInt32 BackgroundRow(int32 y) const { return mask_[y] & white_[y]; }
  bool Background(int32 x, int32 y) const {
    if (x < 0 || x >= kSide || y < 0 || y >= kSide) return false;
    return BackgroundRow(y) >> (31 - x) & 1;
  }
  // The number of background pixels from x (0 to 31) leftward, or from x
  // rightward (none when x is past the row), x itself included.
  int32 RunLeftFrom(int32 x, int32 y) const {
    const uInt32 notBackground = ~(BackgroundRow(y) >> (31 - x));  // bit 0 is x
    return notBackground ? __builtin_ctz(notBackground) : kSide;
  }
  int32 RunRightFrom(int32 x, int32 y) const {
    if (x >= kSide) return 0;
    const uInt32 notBackground = ~(BackgroundRow(y) << x);  // bit 31 is x
    return notBackground ? __builtin_clz(notBackground) : kSide;
  }
  // The first background pixel from `from` to `last` (at most 31), else
  // last + 1; `from` itself when it lies beyond last.
  int32 NextBackground(int32 from, int32 last, int32 y) const {
    if (from > last) return from;
    const uInt32 ahead = BackgroundRow(y) << from;  // bit 31 is `from`
    const int32 found = ahead ? from + __builtin_clz(ahead) : kSide;
    return found <= last ? found : last + 1;
  }
  // Clears the mask bits of `count` pixels from x rightward.
  void ClearRun(int32 x, int32 count, int32 y) {
    if (count <= 0) return;
    const uInt32 run = count == kSide ? 0xFFFFFFFFu : ((1u << count) - 1) << (kSide - x - count);
    mask_[y] &= ~run;
  }
  void Push(int32 row, int32 left, int32 right, int32 direction) {
    if (depth_ == kSpanStackSize) return;  // full: the span is dropped
    stack_[depth_++] = Span{int8(row), int8(left), int8(right), int8(direction)};
  }

  uInt32 mask_[kSide];
  uInt32 white_[kSide];
  Span stack_[kSpanStackSize];
  int32 depth_ = 0;
};

// A member's bits when it is an icon of the kind holding enough of them.
const uInt8 *MemberBits(ImageID member, int32 kind) {
  if (!member) return nullptr;
  const ImageEntry *entry = IValidEntry(member);
  const UHandle bits = IHandleWord(entry, 0);
  if (entry->kind != kind || !bits || !*bits || AZGetHandleSize(bits) < IIconByteCount(kind)) return nullptr;
  return reinterpret_cast<const uInt8 *>(*bits);
}
}  // namespace

ImageID IMakeIconMask(ImageID oneBit, ImageID fourBit, ImageID eightBit) {
  const int32 index = IAllocImageSlot();
  if (!index) return 0;
  ImageEntry *entry = ISlot(index);
  *entry = ImageEntry{uInt16(kImageOwned), uInt16(kIconMaskImage), {0, 0, 0, 0}};
  const UHandle mask = AZNewHandle(kIconBytes);
  if (!mask) {
    IFreeImageSlot(index);
    return 0;
  }
  MaskFill fill(MemberBits(oneBit, kIconImage), MemberBits(fourBit, kIcl4Image), MemberBits(eightBit, kIcl8Image));
  fill.FillFromBorder();
  fill.Store(reinterpret_cast<uInt8 *>(*mask));
  ISlot(index)->words[0] = reinterpret_cast<uintptr_t>(mask);
  return index;
}
