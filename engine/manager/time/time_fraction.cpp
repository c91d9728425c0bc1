// The fraction of a second as text: a decimal point and a fixed number of
// digits, cut rather than rounded up into the next second.
#include <cmath>

#include "zr/debug.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/support.h"
#include "zr/time_format.h"

namespace {
constexpr int32 kMaxFractionDigits = 63;
}  // namespace

MgErr AppendTimeFraction(ZRSubString *out, int32 digits, double fraction, bool append, int32 minDigits) {
  if (!append) {
    if (const MgErr err = out->SetLength(0)) return err;
  }
  if (digits <= 0) return kErrNone;
  if (!(fraction >= 0.0 && fraction < 1.0)) {
    DWarn("Bad fractions");
    fraction = fraction >= 1.0 && std::isfinite(fraction) ? fraction - std::floor(fraction) : 0.0;
  }
  if (digits > kMaxFractionDigits) digits = kMaxFractionDigits;
  const int32 written = minDigits > digits ? (minDigits > kMaxFractionDigits ? kMaxFractionDigits : minDigits) : digits;
  char text[256];
  const int32 length = NumToText(&fraction, kNumDouble, -written, text, int32(sizeof text));
  if (length >= digits + 2 && text[0] == '0') return out->Append(text + 1, digits + 1);
  // Rounding carried into the units: the largest fraction of that width.
  text[0] = char(DefaultDecimalSeparator());
  for (int32 i = 1; i <= digits; ++i) text[i] = '9';
  return out->Append(text, digits + 1);
}
