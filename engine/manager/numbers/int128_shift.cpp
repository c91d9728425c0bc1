// Shifts of a 128-bit integer held as two 64-bit words.
#include "zr/fpu.h"

// Shifts the pair in place, right for a positive count and left for a negative one, moving a whole
// word first when the distance is 64 or more.
void Int128Shift(Int128 *value, int32 count, Bool32 signFill) {
  if (count == 0) return;
  const uInt64 fill = signFill && int64(value->high) < 0 ? ~uInt64(0) : 0;
  if (count >= 128 || count < -127) {
    value->low = value->high = fill;
    return;
  }
  uInt64 low = value->low, high = value->high;
  if (count > 0) {
    if (count >= 64) {
      low = high;
      high = fill;
      count -= 64;
    }
    // A distance of exactly 64 is finished here; going on would shift a word by 64 - 0 = 64 bits,
    // which is undefined.
    if (count > 0) {
      low = low >> count | high << (64 - count);
      high = high >> count | fill << (64 - count);
    }
  } else {
    count = -count;
    if (count >= 64) {
      high = low;
      low = 0;
      count -= 64;
    }
    if (count > 0) {
      high = high << count | low >> (64 - count);
      low <<= count;
    }
  }
  value->low = low;
  value->high = high;
}
