// The powers-of-ten table behind every conversion between extended values
// and decimal digits: 10^0, then 10^(2^b) for b = 0 to 12, each entry the
// square of the one before on the unit. Entries up to 10^16 are exact
// integers; the larger ones are correctly rounded squares of their
// predecessors, so 10^n for any n is a product of at most 13 entries.
#include "zr/fpu.h"

namespace {

constexpr int32 kLargestEntry = kPowersOfTenCount - 1;  // 10^4096
constexpr uInt32 kLargestEntryPower = 4096;
// 10^4932 is the largest power of ten below the extended maximum.
constexpr uInt32 kLargestFinitePower = 4932;

struct PowersOfTen {
  long double entries[kPowersOfTenCount];
  PowersOfTen() {
    entries[0] = 1;
    entries[1] = 10;
    for (int32 i = 2; i < kPowersOfTenCount; ++i) entries[i] = entries[i - 1] * entries[i - 1];
  }
};

// Filled on first use: support start-up makes that use before any thread
// formats a number, and later readers only read.
const PowersOfTen &Table() {
  static const PowersOfTen table;
  return table;
}

bool ZeroOrNotFinite(long double x) { return x == 0 || x - x != 0; }

}  // namespace

void PowersOfTenInit(void) { (void)Table(); }

long double ScaleByPowerOfTen(long double x, int32 exponent) {
  const long double *entries = Table().entries;
  const bool up = exponent > 0;
  uInt32 magnitude = up ? uInt32(exponent) : 0u - uInt32(exponent);
  // Past the largest finite power the factor is applied in steps; a finite
  // x leaves the range after a few of them.
  while (magnitude > kLargestFinitePower) {
    if (ZeroOrNotFinite(x)) return x;
    x = up ? x * entries[kLargestEntry] : x / entries[kLargestEntry];
    magnitude -= kLargestEntryPower;
  }
  long double power = 1;
  for (int32 bit = 0; magnitude != 0; ++bit, magnitude >>= 1) {
    if (magnitude & 1) power *= entries[bit + 1];
  }
  return up ? x * power : x / power;
}
