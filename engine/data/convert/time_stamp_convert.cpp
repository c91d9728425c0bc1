// Time stamps as numbers of seconds. A stamp is the 64.64 fixed-point
// value {fraction low, fraction high, seconds low, seconds high (signed)};
// a negative stamp is negated as a 128-bit integer first so that its
// fraction keeps every bit the double can hold, then the sum is negated.
#include <cstring>

#include "data/convert/convert_internal.h"
#include "zr/time.h"

namespace {

QJTime Load(const uInt8 *stamp) {
  QJTime t;
  std::memcpy(&t, stamp, sizeof t);
  return t;
}

void Negate(QJTime &t) {
  uInt32 *w = &t.fractionLow;
  bool carry = true;
  for (int32 i = 0; i < 4; ++i) {
    w[i] = ~w[i] + (carry ? 1 : 0);
    carry = carry && w[i] == 0;
  }
}

}  // namespace

double TimestampToDouble(const uInt8 *stamp) {
  QJTime t = Load(stamp);
  const bool negative = int32(t.secondsHigh) < 0;
  if (negative) Negate(t);
  // After negating the most negative stamp the high word still has bit 31
  // set; read unsigned it is 2^63 seconds, as the negation means.
  const double value = double(t.fractionLow) * 0x1p-64 + double(t.fractionHigh) * 0x1p-32 + double(t.secondsLow) +
                       double(t.secondsHigh) * 0x1p32;
  return negative ? -value : value;
}

void TimestampFromDouble(double seconds, uInt8 *stamp) {
  QJTime t;
  QJTimeFromDouble(seconds, &t);
  std::memcpy(stamp, &t, sizeof t);
}
