// Doubles rounded to 32-bit integers, ties to the even neighbour. The sums
// and differences are exact in extended precision, so the tie test sees
// the true distance.
#include "zr/numeric.h"

namespace {

// trunc(x + 0.5) for 0 <= x < 2^32, made even on an exact tie.
int64 RoundUpperHalf(long double x) {
  int64 n = int64(x + 0.5L);
  if ((long double)n - x == 0.5L) n &= ~int64(1);
  return n;
}

}  // namespace

int32 RndToNearest(double x) {
  if (x != x || x >= 2147483647.0) return 0x7FFFFFFF;
  if (x <= -2147483648.0) return int32(0x80000000u);
  if (x >= 0) return int32(RoundUpperHalf(x));
  int64 n = int64((long double)x - 0.5L);
  if ((long double)x - (long double)n == 0.5L) n = (n + 1) & ~int64(1);
  return int32(n);
}

uInt32 RndToNearestU32(double x) {
  if (x != x) return 0xFFFFFFFFu;
  if (x < 0) return 0;
  if (x >= 4294967295.0) return 0xFFFFFFFFu;  // beyond the range: the largest value
  const int64 n = RoundUpperHalf(x);
  return n > 0xFFFFFFFF ? 0xFFFFFFFFu : uInt32(n);
}
