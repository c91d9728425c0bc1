// Small integer helpers on signed 32-bit values.
#include "zr/strings.h"

int32 Abs(int32 a) { return a < 0 ? int32(0u - uInt32(a)) : a; }

// The remainder of truncating division, moved into [0, abs(b)). A divisor
// of -1 always leaves 0 (and must not reach the divide, which traps for the
// most negative dividend).
int32 PosMod(int32 a, int32 b) {
  if (b == -1) return 0;
  int32 r = a % b;
  if (r < 0) r = int32(int64(r) + (b < 0 ? -int64(b) : int64(b)));
  return r;
}

int32 Min(int32 a, int32 b) { return a < b ? a : b; }
int32 Max(int32 a, int32 b) { return a > b ? a : b; }

int32 Pin(int32 value, int32 low, int32 high) {
  if (low >= high) return low;
  return value < low ? low : value > high ? high : value;
}
