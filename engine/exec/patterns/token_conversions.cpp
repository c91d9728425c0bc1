// Operators of the tokenizer that hold conversions: "%d" matches a decimal
// integer, "%x", "%o" and "%b" hexadecimal, octal and binary digits, "%e",
// "%f" and "%g" a floating-point number with '.' as decimal point, "%s" an
// identifier and "%%" a '%'; other bytes match themselves. A number never
// begins with a space, and a sign that is itself an operator is left to
// that operator.
#include "exec/patterns/patterns_internal.h"

#include "zr/strings.h"

namespace {

bool IsDigitOf(uInt8 c, int32 radix) {
  if (radix == 16) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  return c >= '0' && c < '0' + radix;
}

int32 Digits(const uInt8 *s, int32 n, int32 radix) {
  int32 i = 0;
  while (i < n && IsDigitOf(s[i], radix)) ++i;
  return i;
}

// A sign the number may take: not one that is an operator of its own.
int32 SignLength(const uInt8 *s, int32 n, int32 signOperators) {
  if (n == 0) return 0;
  if (s[0] == '-') return signOperators & 1 ? -1 : 1;
  if (s[0] == '+') return signOperators & 2 ? -1 : 1;
  return 0;
}

int32 IntegerLength(const uInt8 *s, int32 n, int32 radix, int32 signOperators) {
  const int32 sign = radix == 10 ? SignLength(s, n, signOperators) : 0;
  if (sign < 0) return -1;
  const int32 digits = Digits(s + sign, n - sign, radix);
  return digits ? sign + digits : -1;
}

int32 FloatLength(const uInt8 *s, int32 n, int32 signOperators) {
  const int32 sign = SignLength(s, n, signOperators);
  if (sign < 0) return -1;
  int32 i = sign;
  int32 digits = Digits(s + i, n - i, 10);
  i += digits;
  if (i < n && s[i] == '.') {
    const int32 fraction = Digits(s + i + 1, n - i - 1, 10);
    digits += fraction;
    if (digits) i += 1 + fraction;
  }
  if (!digits) return -1;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    int32 j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    const int32 exponent = Digits(s + j, n - j, 10);
    if (exponent) i = j + exponent;
  }
  return i;
}

int32 IdentifierLength(const uInt8 *s, int32 n) {
  auto starts = [](uInt8 c) { return IsAlpha(c) || c == '_'; };
  if (n == 0 || !starts(s[0])) return -1;
  int32 i = 1;
  while (i < n && (starts(s[i]) || IsDigit(s[i]))) ++i;
  return i;
}

// The length of the text a conversion matches at s, or -1.
int32 ConversionLength(uInt8 letter, const uInt8 *s, int32 n, int32 signOperators) {
  switch (ToLower(letter)) {
    case 'd': return IntegerLength(s, n, 10, signOperators);
    case 'x': return IntegerLength(s, n, 16, signOperators);
    case 'o': return IntegerLength(s, n, 8, signOperators);
    case 'b': return IntegerLength(s, n, 2, signOperators);
    case 'e': case 'f': case 'g': return FloatLength(s, n, signOperators);
    case 's': return IdentifierLength(s, n);
    default: return -2;  // no conversion: the '%' is an ordinary byte
  }
}

}  // namespace

int32 MatchOperatorText(const LStr *op, const uInt8 *bytes, int32 length, int32 p, int32 signOperators) {
  if (!op || LStrLen(op) == 0) return -1;
  const uInt8 *o = LStrBuf(op);
  const int32 n = LStrLen(op);
  int32 at = p;
  for (int32 i = 0; i < n;) {
    if (o[i] == '%' && i + 1 < n) {
      if (o[i + 1] == '%') {
        if (at >= length || bytes[at] != '%') return -1;
        ++at;
        i += 2;
        continue;
      }
      const int32 matched = ConversionLength(o[i + 1], bytes + at, length - at, signOperators);
      if (matched >= 0) {
        at += matched;
        i += 2;
        continue;
      }
      if (matched == -1) return -1;
    }
    if (at >= length || bytes[at] != o[i]) return -1;
    ++at;
    ++i;
  }
  return at - p;
}
