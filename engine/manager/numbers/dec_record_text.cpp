// The text of a decimal record in the fixed or the exponent form.
//
// The record holds up to 18 digits, the decimal exponent of its last digit
// and the index of its first; e = exponent + index is the decimal exponent
// of the first digit. The fixed form writes e + 1 integer digits (at least
// one) and -k fraction digits, the exponent form k significant digits and
// "E" with the signed exponent; digits the record lacks are zeros.
#include "manager/numbers/number_text_internal.h"
#include "zr/debug.h"
#include "zr/number_text.h"

namespace {

constexpr int32 kMostFixedPlaces = 63;
constexpr int32 kLargestFixedExponent = 307;
constexpr int32 kSmallestShownExponent = -4915;

class Digits {
 public:
  explicit Digits(const PackedDecimal &r) : r_(r) {
    top_ = r.topIndex < 0 ? 0 : r.topIndex >= kDecimalMaxDigits ? kDecimalMaxDigits - 1 : r.topIndex;
  }
  // The i-th digit from the first; 0 past the record's digits.
  int32 At(int32 i) const {
    const int32 place = top_ - i;
    if (i < 0 || place < 0) return 0;
    return (r_.bcd[place / 2] >> (4 * (place % 2))) & 0xF;
  }
  int32 Top() const { return top_; }

 private:
  const PackedDecimal &r_;
  int32 top_;
};

void CheckDigits(const PackedDecimal &r, const Digits &digits, const char *form) {
  for (int32 i = 0; i <= digits.Top(); ++i) {
    if (digits.At(i) <= 9) continue;
    DPrintf("sign %d, exp %d, mdigits %d, m %x %x %x %x %x %x %x %x %x", r.bcd[9] ? 1 : 0, int(r.exponent),
            int(r.topIndex), r.bcd[8], r.bcd[7], r.bcd[6], r.bcd[5], r.bcd[4], r.bcd[3], r.bcd[2], r.bcd[1],
            r.bcd[0]);
    DAbort("%s", form);
  }
}

void PutDigit(numtext::TextOut &out, int32 d) { out.Put(char('0' + d)); }

}  // namespace

int32 DecRecordToText(const PackedDecimal *record, int32 k, char *buffer, int32 size, uInt8 separator) {
  numtext::TextOut out(buffer, size);
  const PackedDecimal &r = *record;
  if (r.exponent == kDecimalNaN) {
    out.Put("NaN");
    return out.Finish();
  }
  if (r.bcd[9]) out.Put('-');
  if (r.exponent == kDecimalInfinity) {
    out.Put("Inf");
    return out.Finish();
  }
  const Digits digits(r);
  int32 e = r.exponent + r.topIndex;

  if (k <= 0) {
    if (k < -kMostFixedPlaces) k = -kMostFixedPlaces;
    if (e - k > size - 4 || e > kLargestFixedExponent) k = 1 - k;
  }
  if (k > size - 8) k = size - 8 > 0 ? size - 8 : 0;

  if (k > 0) {
    CheckDigits(r, digits, "bad pdr, exp fmt");
    const bool zero = e < kSmallestShownExponent;
    if (zero) e = 0;
    PutDigit(out, zero ? 0 : digits.At(0));
    if (k > 1) out.Put(char(separator));
    for (int32 i = 1; i < k; ++i) PutDigit(out, zero ? 0 : digits.At(i));
    out.Put('E');
    out.Put(e < 0 ? '-' : '+');
    char exponent[12];
    UIntToDecStr(uInt32(e < 0 ? -e : e), exponent);
    out.Put(exponent);
    return out.Finish();
  }

  const int32 places = -k;
  if (e < 0) {
    CheckDigits(r, digits, "bad pdr, dec fmt, exp < 0");
    out.Put('0');
    if (places == 0) return out.Finish();
    out.Put(char(separator));
    const int32 zeros = -1 - e < places ? -1 - e : places;
    for (int32 i = 0; i < zeros; ++i) out.Put('0');
    for (int32 i = 0; zeros + i < places; ++i) PutDigit(out, digits.At(i));
    return out.Finish();
  }
  CheckDigits(r, digits, "bad pdr, dec fmt");
  bool started = false;
  for (int32 i = 0; i <= e; ++i) {
    const int32 d = digits.At(i);
    if (d == 0 && !started && i < e) continue;
    started = true;
    PutDigit(out, d);
  }
  if (places == 0) return out.Finish();
  out.Put(char(separator));
  for (int32 i = 0; i < places; ++i) PutDigit(out, digits.At(e + 1 + i));
  return out.Finish();
}
