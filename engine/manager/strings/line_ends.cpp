// Converting line ends between the engine's form (LF) and the native form
// (CR LF), in bytes or in 16-bit units.
//
// A line end is a lone LF, a lone CR, or a pair of two different line-end
// characters (CR LF or LF CR). Pairs are taken greedily from the left. To
// native, every line end becomes CR LF: the handle grows by one unit per
// lone line end and the text is rewritten from the end backwards, so that
// no byte is overwritten before it is read. Taking pairs greedily from the
// right, as the backward pass does, finds the same number of line ends in
// every run of CR and LF characters, and so the same text.
#include <cstring>

#include "manager/strings/handle_zones.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
constexpr uInt16 kCR = 0x0D, kLF = 0x0A;

inline bool IsLineEnd(uInt16 u) { return u == kCR || u == kLF; }

// The units of a handle's block from a start offset, bytes or 16-bit.
class Units {
 public:
  Units(UHandle h, int32 start, bool wide) : h_(h), start_(start), wide_(wide) {}
  int32 Size() const { return wide_ ? 2 : 1; }
  uInt16 Get(int32 i) const {
    const uInt8 *p = *h_ + start_ + i * Size();
    if (!wide_) return *p;
    uInt16 u;
    memcpy(&u, p, 2);
    return u;
  }
  void Set(int32 i, uInt16 u) const {
    uInt8 *p = *h_ + start_ + i * Size();
    if (wide_)
      memcpy(p, &u, 2);
    else
      *p = uInt8(u);
  }

 private:
  UHandle h_;
  int32 start_;
  bool wide_;
};
}  // namespace

MgErr StrHConvertToNative(UHandle h, int32 start, Bool32 az, Bool32 wide) {
  if (!h) {
    DAbort("NULL handle in StrHConvertToNative");
    return kErrArg;
  }
  const HandleZone &zone = HandleZoneOf(az);
  int32 size = zone.getSize(h);
  if (start < 0 || start > size) return kErrArg;
  Units units(h, start, wide);
  int32 count = (size - start) / units.Size(), odd = (size - start) % units.Size();

  int32 lone = 0;
  for (int32 i = 0; i < count; ++i) {
    uInt16 u = units.Get(i);
    if (!IsLineEnd(u)) continue;
    if (i + 1 < count && IsLineEnd(units.Get(i + 1)) && units.Get(i + 1) != u)
      ++i;
    else
      ++lone;
  }
  if (lone > 0)
    if (MgErr err = zone.setSize(h, size + lone * units.Size())) return err;

  // A trailing odd byte of 16-bit text moves to the new end unchanged.
  if (odd && lone > 0) (*h)[size + lone * units.Size() - 1] = (*h)[size - 1];
  int32 src = count, dst = count + lone;
  while (src > 0) {
    uInt16 u = units.Get(--src);
    if (!IsLineEnd(u)) {
      units.Set(--dst, u);
      continue;
    }
    if (src > 0 && IsLineEnd(units.Get(src - 1)) && units.Get(src - 1) != u) --src;
    units.Set(--dst, kLF);
    units.Set(--dst, kCR);
  }
  return kErrNone;
}

MgErr StrHConvertFromNative(UHandle h, int32 start, Bool32 az, Bool32 wide) {
  if (!h) {
    DAbort("NULL handle in StrHConvertFromNative");
    return kErrArg;
  }
  const HandleZone &zone = HandleZoneOf(az);
  int32 size = zone.getSize(h);
  if (start < 0 || start > size) return kErrArg;
  Units units(h, start, wide);
  int32 count = (size - start) / units.Size(), odd = (size - start) % units.Size();

  int32 out = 0;
  for (int32 i = 0; i < count; ++i) {
    uInt16 u = units.Get(i);
    if (IsLineEnd(u)) {
      if (i + 1 < count && IsLineEnd(units.Get(i + 1)) && units.Get(i + 1) != u) ++i;
      u = kLF;
    }
    units.Set(out++, u);
  }
  if (out == count) return kErrNone;
  int32 newSize = start + out * units.Size() + odd;
  if (odd) (*h)[newSize - 1] = (*h)[size - 1];
  return zone.setSize(h, newSize);
}
