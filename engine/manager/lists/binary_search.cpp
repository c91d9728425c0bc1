// Binary search of an ascending array, and the 32-bit integer comparator.
#include "zr/sorting.h"

int32 BinSearch(const void *base, int32 count, int32 elementSize, const void *key, CompareProcPtr compare) {
  const uInt8 *elements = static_cast<const uInt8 *>(base);
  int32 lo = 0, hi = count - 1;
  while (lo <= hi) {
    const int32 mid = int32(uInt32(lo + hi) >> 1);
    const int32 r = compare(key, elements + size_t(mid) * size_t(elementSize));
    if (r == 0) return mid;
    if (r < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return -lo - 1;
}

// The sign of a - b, without the overflow of the subtraction itself.
int32 I32Cmp(const void *a, const void *b) {
  const int32 x = *static_cast<const int32 *>(a);
  const int32 y = *static_cast<const int32 *>(b);
  return (x > y) - (x < y);
}
