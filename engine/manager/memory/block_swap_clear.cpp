// Exchanging and clearing memory blocks: a single byte when the count is
// odd, one 16-bit unit when bit 1 of the count is set, then 32-bit units.
#include <cstring>

#include "zr/fpu.h"

namespace {

template <typename Unit>
void SwapUnit(uInt8 *a, uInt8 *b) {
  Unit x, y;
  memcpy(&x, a, sizeof x);
  memcpy(&y, b, sizeof y);
  memcpy(a, &y, sizeof y);
  memcpy(b, &x, sizeof x);
}

}  // namespace

void SwapBlock(void *a, void *b, int32 count) {
  if (count <= 0) return;
  uInt8 *p = static_cast<uInt8 *>(a), *q = static_cast<uInt8 *>(b);
  if (count & 1) {
    SwapUnit<uInt8>(p, q);
    ++p, ++q;
  }
  if (count & 2) {
    SwapUnit<uInt16>(p, q);
    p += 2, q += 2;
  }
  for (int32 n = count >> 2; n > 0; --n, p += 4, q += 4) SwapUnit<uInt32>(p, q);
}

void ClearMem(void *block, int32 count) {
  if (count > 0) memset(block, 0, size_t(count));
}
