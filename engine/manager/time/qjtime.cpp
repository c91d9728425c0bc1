// Arithmetic on 128-bit time stamps and their conversion to and from
// doubles. Without a 128-bit integer type on this target, the stamp is
// handled as two 64-bit halves with an explicit carry.
#include <cmath>

#include "zr/min_time_stamp.h"
#include "zr/time.h"

QJTime gMinTimeStamp = {};

namespace {
// Doubles below this magnitude give the zero stamp.
const double kTiny = std::ldexp(1.0, -139);
const double kTwo63 = std::ldexp(1.0, 63);
const double kTwo64 = std::ldexp(1.0, 64);

void Negate(QJTime &t) {
  uInt64 fraction = ~QJTimeFraction(t);
  uInt64 seconds = ~uInt64(QJTimeSeconds(t));
  if (++fraction == 0) ++seconds;
  QJTimeSetFraction(t, fraction);
  QJTimeSetSeconds(t, int64(seconds));
}

void SetLargest(QJTime &t, bool negative) {
  if (negative) {
    t = {0, 0, 0, 0x80000000u};
  } else {
    t = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu};
  }
}
}  // namespace

Bool32 QJTimeLess(QJTime a, QJTime b) {
  if (QJTimeSeconds(a) != QJTimeSeconds(b)) return QJTimeSeconds(a) < QJTimeSeconds(b);
  return QJTimeFraction(a) < QJTimeFraction(b);
}

void AddCarry64(uInt32 *words, int32 stride, uInt32 low, uInt32 high, int32 count) {
  const uInt64 before = uInt64(words[1]) << 32 | words[0];
  const uInt64 sum = before + (uInt64(high) << 32 | low);
  words[0] = uInt32(sum);
  words[1] = uInt32(sum >> 32);
  bool carry = sum < before;
  for (int32 i = 1; carry && i <= count; ++i) {
    uInt32 *w = words + i * stride;
    const uInt64 next = (uInt64(w[1]) << 32 | w[0]) + 1;
    w[0] = uInt32(next);
    w[1] = uInt32(next >> 32);
    carry = next == 0;
  }
}

void QJTimeAdd(QJTime *a, QJTime b) {
  AddCarry64(&a->fractionLow, 2, b.fractionLow, b.fractionHigh, 1);
  AddCarry64(&a->secondsLow, 2, b.secondsLow, b.secondsHigh, 0);
}

// The split is exact: the whole seconds of a double below 2^63 fit the
// seconds word, and its fraction, scaled by 2^64, keeps every bit down to
// 2^-64.
void QJTimeFromDouble(double seconds, QJTime *out) {
  const bool negative = std::signbit(seconds);
  const double magnitude = std::fabs(seconds);
  if (std::isnan(seconds) || magnitude >= kTwo63) {
    SetLargest(*out, negative);
    return;
  }
  *out = {0, 0, 0, 0};
  if (magnitude < kTiny) return;
  const double whole = std::floor(magnitude);
  const double scaled = (magnitude - whole) * kTwo64;  // below 2^64
  QJTimeSetSeconds(*out, int64(whole));
  QJTimeSetFraction(*out, scaled >= kTwo63 ? uInt64(scaled - kTwo63) | (uInt64(1) << 63) : uInt64(scaled));
  if (negative) Negate(*out);
}

double QJTimeToDouble(QJTime t) { return QJTimeSecondsAsDouble(t) + QJTimeFractionAsDouble(t); }
