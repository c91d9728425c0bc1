// Engineering and SI texts: the exponent a multiple of 3, written after
// "E" or as an SI prefix letter, or handed back through an exponent slot.
//
// The value is first written in the exponent form with p + 3 significant
// digits, enough for three integer digits and p fraction digits. When the
// exponent needs fewer integer digits the value is written again with
// fewer digits, since rounding to fewer digits can change the exponent;
// then digits move from behind the separator to the front as the exponent
// is lowered to the multiple of 3.
#include <cstring>

#include "manager/numbers/number_text_internal.h"
#include "zr/debug.h"
#include "zr/number_text.h"
#include "zr/numeric.h"

namespace {

constexpr int32 kMostSignificantDigits = 63;
constexpr int32 kSmallestSIExponent = -24;
constexpr int32 kLargestSIExponent = 24;

int32 Least(int32 a, int32 b) { return a < b ? a : b; }

// The exponent form of x with the digit count; the position of its 'E' (or
// -1) and the exponent after it.
int32 ExponentForm(long double x, int32 digits, char *work, int32 *exponent) {
  numtext::FixedOrExponentText(x, Least(digits, kMostSignificantDigits), work, numtext::kWorkSize, '.');
  const char *e = strchr(work, 'E');
  if (!e) return -1;
  const uInt8 *cursor = reinterpret_cast<const uInt8 *>(e + 1);
  *exponent = int32(DecStrToNum(&cursor, int32(strlen(e + 1)), kNumInt32));
  return int32(e - work);
}

char PrefixLetter(int32 exponent) {
  static const char kLetters[] = "yzafpnum kMGTPEZY";
  return kLetters[(exponent - kSmallestSIExponent) / 3];
}

}  // namespace

namespace numtext {

int32 EngineeringText(long double x, int32 p, char *buffer, int32 size, uInt8 separator, int32 *slot, bool si) {
  if (slot && *slot == kExponentSlotNone) {
    if (si) return -1;
    slot = nullptr;
  }
  const int32 offset = slot ? *slot : 0;
  if (p < 0) p = 0;
  char work[kWorkSize];
  int32 exponent = 0;
  int32 ePos = ExponentForm(x, p + 3, work, &exponent);
  TextOut out(buffer, size);
  if (ePos < 0) {  // NaN and the infinities
    out.Put(work);
    return out.Finish();
  }
  exponent += offset;
  int32 r = exponent % 3;
  if (r == 0 || r == 1 || r == -2) {
    ePos = ExponentForm(x, p + 1 + (r != 0), work, &exponent);
    if (ePos < 0) DAbort("Bad result from NumToText recursion 2.");
    exponent += offset;
    r = exponent % 3;
  }
  if (r < 0) r += 3;
  exponent -= r;
  if (si && (exponent < kSmallestSIExponent || exponent > kLargestSIExponent)) return -2;

  // The mantissa: [sign] digit [. digits] up to the 'E'.
  const char *m = work;
  const char *mEnd = work + ePos;
  if (*m == '-') out.Put(*m++);
  out.Put(*m++);
  if (m < mEnd && *m == '.') ++m;
  for (int32 i = 0; i < r; ++i) out.Put(m < mEnd ? *m++ : '0');
  if (p > 0) {
    out.Put(char(separator));
    for (int32 i = 0; i < p; ++i) out.Put(m < mEnd ? *m++ : '0');
  }

  const bool inSlotRange = exponent >= kSmallestSIExponent && exponent <= kLargestSIExponent;
  if (slot && inSlotRange) {
    *slot = exponent;
    return out.Finish();
  }
  if (si) {
    if (size - out.Length() < 6) DAbort("buffer overflow imminent");
    if (exponent != 0) out.Put(PrefixLetter(exponent));
    return out.Finish();
  }
  if (slot) *slot = 0;
  if (size - out.Length() < 8) DAbort("buffer overflow imminent");
  out.Put('E');
  out.Put(exponent < 0 ? '-' : '+');
  char digits[12];
  UIntToDecStr(uInt32(exponent < 0 ? -exponent : exponent), digits);
  out.Put(digits);
  return out.Finish();
}

}  // namespace numtext

namespace {

int32 Formatted(const void *value, int32 typeCode, int32 p, int32 size, char *buffer, uInt8 separator,
                int32 *slot, bool si) {
  const long double x = value ? LoadNumAsExtended(typeCode & 0xF, value, nullptr) : 0;
  return numtext::EngineeringText(x, p, buffer, size, separator, slot, si);
}

}  // namespace

int32 NumToTextEng(const void *value, int32 typeCode, int32 p, int32 size, char *buffer, uInt8 separator,
                   int32 *exponentSlot) {
  return Formatted(value, typeCode, p, size, buffer, separator, exponentSlot, false);
}

int32 NumToTextSIPrefix(const void *value, int32 typeCode, int32 p, int32 size, char *buffer, uInt8 separator,
                        int32 *exponentSlot) {
  return Formatted(value, typeCode, p, size, buffer, separator, exponentSlot, true);
}

int32 NumToTextSI(const void *value, int32 typeCode, int32 p, int32 size, char *buffer, uInt8 separator,
                  int32 *exponentSlot) {
  const int32 length = NumToTextSIPrefix(value, typeCode, p, size, buffer, separator, exponentSlot);
  if (length >= 0) return length;
  return NumToTextEng(value, typeCode, p, size, buffer, separator, length == -1 ? nullptr : exponentSlot);
}
