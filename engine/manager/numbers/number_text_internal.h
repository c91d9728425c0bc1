// Private declarations of the number-text files: the pieces the
// formatters share and the scanners behind the text-to-number routines.
#pragma once

#include "zr/fpu.h"
#include "zr/numeric.h"
#include "zr/types.h"

// Shared pieces of the number formatters.
namespace numtext {

// Appends to a buffer of size bytes without ever writing past it: bytes
// beyond size - 1 are counted but dropped, and the text is NUL-terminated
// where it was cut. A length of size or more means the text did not fit.
class TextOut {
 public:
  TextOut(char *buffer, int32 size) : buffer_(buffer), size_(size) {}
  void Put(char c) {
    if (length_ < size_ - 1) buffer_[length_] = c;
    ++length_;
  }
  void Put(const char *text) {
    while (*text) Put(*text++);
  }
  void Put(const char *text, int32 count) {
    for (int32 i = 0; i < count; ++i) Put(text[i]);
  }
  // Terminates the text and returns its full length.
  int32 Finish() {
    if (size_ > 0) buffer_[length_ < size_ - 1 ? length_ : size_ - 1] = '\0';
    return length_;
  }
  int32 Length() const { return length_; }

 private:
  char *buffer_;
  int32 size_;
  int32 length_ = 0;
};

// Work buffers hold any one number's text.
constexpr int32 kWorkSize = 1024;

// The fixed (k <= 0) or exponent (k > 0) text of x; the full length is
// returned, the text cut to the buffer.
int32 FixedOrExponentText(long double x, int32 k, char *buffer, int32 size, uInt8 separator);
// The engineering text of x with p digits after the separator, or with
// si the SI text (-1 for a slot holding 100, -2 for an exponent outside
// -24..24); see NumToTextEng.
int32 EngineeringText(long double x, int32 p, char *buffer, int32 size, uInt8 separator, int32 *slot, bool si);

}  // namespace numtext

// The number grammars, written once over a byte source so that the text
// scanners (a cursor over bytes) and the stream scanners (a byte stream)
// read exactly the same forms.
//
// A source offers Peek() (the next byte, or -1 at the end), Next() (move
// past it), Position() and Restore(position) (to give back what a form
// that did not complete had read). Nothing here copies the text: a number
// of any length is read in one pass, digits past the 17th only moving the
// decimal exponent, so no text can overflow a buffer or a table.

namespace numscan {

// A cursor over length bytes of text.
struct TextSource {
  const uInt8 *p;
  const uInt8 *end;
  TextSource(const uInt8 *text, int32 length) : p(text), end(text + (length > 0 ? length : 0)) {}
  int32 Peek() const { return p < end ? *p : -1; }
  void Next() { ++p; }
  const uInt8 *Position() const { return p; }
  void Restore(const uInt8 *position) { p = position; }
};

enum class IntForm { kDecimal, kUnsigned, kHex, kOctal, kBinary };

inline int32 DigitValue(int32 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

inline bool IsLetter(int32 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

template <class Source>
void SkipSpaces(Source &src) {
  while (src.Peek() == ' ') src.Next();
}

// The value as the type's bit pattern in 64 bits: sign-extended from 32
// bits for signed types of 32 bits or less, zero-extended for the others.
inline int64 Extend32(uInt64 pattern, bool isSigned) {
  return isSigned ? int64(int32(uInt32(pattern))) : int64(uInt32(pattern));
}

// Fits a value to an 8 or 16-bit type; other types pass unchanged.
inline int64 ClampToType(int64 value, int32 type, bool asBitPattern) {
  int64 low, high;
  switch (type) {
    case kNumInt8: low = -128, high = 127; break;
    case kNumInt16: low = -32768, high = 32767; break;
    case kNumUInt8: low = 0, high = 255; break;
    case kNumUInt16: low = 0, high = 65535; break;
    default: return value;
  }
  if (asBitPattern && low < 0 && value >= 0 && value <= 2 * high + 1) return value;
  return value < low ? low : value > high ? high : value;
}

// Reads spaces, a sign (not for kUnsigned) and digits of the form's radix.
// See DecStrToNum in zr/number_text.h for the result.
template <class Source>
int64 ScanInteger(Source &src, IntForm form, int32 typeCode) {
  const auto start = src.Position();
  SkipSpaces(src);
  bool negative = false;
  if (form != IntForm::kUnsigned) {
    const int32 c = src.Peek();
    if (c == '-' || c == '+') {
      negative = c == '-';
      src.Next();
    }
  }
  const int32 type = typeCode & 0xF;
  const bool wide = type == kNumInt64 || type == kNumUInt64;
  const bool isSigned = NumTypeClass(type) == kNumClassSigned;
  const bool decimal = form == IntForm::kDecimal || form == IntForm::kUnsigned;
  const uInt32 radix = decimal ? 10 : form == IntForm::kHex ? 16 : form == IntForm::kOctal ? 8 : 2;
  const uInt64 all = wide ? ~uInt64(0) : 0xFFFFFFFFull;
  const uInt64 signedMax = all >> 1;
  // Decimal forms saturate at the type's own limit; the radix forms read
  // a signed type as its unsigned twin (so all ones is -1) and saturate
  // when the digits need more bits than the type has.
  const uInt64 saturation = isSigned ? (negative && decimal ? signedMax + 1 : signedMax) : all;
  const uInt64 cap = decimal ? saturation : all;

  uInt64 value = 0;
  bool saturated = false;
  int32 digits = 0;
  for (uInt32 d; (d = uInt32(DigitValue(src.Peek()))) < radix; src.Next()) {
    ++digits;
    if (saturated) continue;
    if (value > (cap - d) / radix) {
      value = saturation;
      saturated = true;
    } else {
      value = value * radix + d;
    }
  }
  if (digits == 0) {
    src.Restore(start);
    return 0;
  }

  if (type == kNumInt8 || type == kNumInt16 || type == kNumUInt8 || type == kNumUInt16) {
    // value < 2^32 here.
    if (decimal) return ClampToType(negative ? -int64(value) : int64(value), type, false);
    const int64 fitted = ClampToType(int64(value), type, true);
    return negative ? -fitted : fitted;
  }
  uInt64 pattern = value;
  if (negative && !(decimal && saturated)) pattern = 0 - pattern;
  return wide ? int64(pattern) : Extend32(pattern, isSigned);
}

// Decimal exponents past this only make infinities and zeros: 17 digits
// times 10^9999 overflow the extended range and times 10^-9999 vanish.
constexpr int64 kMaxDecimalExponent = 9999;

// Reads a decimal number (the form of NumberExtent) and, when record is
// given, its value as a decimal record. On failure the source is restored
// and false returned.
template <class Source>
[[nodiscard]] bool ParseDecimal(Source &src, uInt8 separator, PackedDecimal *record) {
  const auto start = src.Position();
  PackedDecimal r = {};
  SkipSpaces(src);
  bool signGiven = false, negative = false;
  if (src.Peek() == '-' || src.Peek() == '+') {
    signGiven = true;
    negative = src.Peek() == '-';
    src.Next();
    SkipSpaces(src);
  }

  // "inf" and "nan" in any case; a sign before "nan" is no number.
  const int32 first = src.Peek() | 0x20;
  if (first == 'i' || first == 'n') {
    const char *word = first == 'i' ? "inf" : "nan";
    int32 matched = 0;
    while (matched < 3 && (src.Peek() | 0x20) == word[matched]) {
      src.Next();
      ++matched;
    }
    if (matched == 3 && !(first == 'n' && signGiven)) {
      r.exponent = first == 'i' ? kDecimalInfinity : kDecimalNaN;
      if (first == 'i' && negative) r.bcd[9] = 0x80;
      if (record) *record = r;
      return true;
    }
    src.Restore(start);
    return false;
  }

  uInt8 digits[kDecimalMaxDigits - 1];
  int32 kept = 0;
  int64 shift = 0;  // decimal exponent of the last kept digit
  bool anyDigit = false;
  auto take = [&](int32 d, bool fraction) {
    anyDigit = true;
    if (kept == 0 && d == 0) {  // leading zeros only move the point
      if (fraction) --shift;
      return;
    }
    if (kept < int32(sizeof digits)) {
      digits[kept++] = uInt8(d);
      if (fraction) --shift;
    } else if (!fraction) {
      ++shift;
    }
  };
  for (int32 c; (c = src.Peek()) >= '0' && c <= '9'; src.Next()) take(c - '0', false);
  if (src.Peek() == separator || src.Peek() == '.') {
    const auto atSeparator = src.Position();
    src.Next();
    const bool hadDigits = anyDigit;
    for (int32 c; (c = src.Peek()) >= '0' && c <= '9'; src.Next()) take(c - '0', true);
    if (!anyDigit && !hadDigits) src.Restore(atSeparator);
  }
  if (!anyDigit) {
    src.Restore(start);
    return false;
  }

  // An exponent counts only with at least one digit.
  int64 exponent = 0;
  if ((src.Peek() | 0x20) == 'e') {
    const auto atE = src.Position();
    src.Next();
    SkipSpaces(src);
    bool expNegative = false;
    if (src.Peek() == '-' || src.Peek() == '+') {
      expNegative = src.Peek() == '-';
      src.Next();
      SkipSpaces(src);
    }
    bool expDigit = false;
    for (int32 c; (c = src.Peek()) >= '0' && c <= '9'; src.Next()) {
      expDigit = true;
      if (exponent <= kMaxDecimalExponent * 100) exponent = exponent * 10 + (c - '0');
    }
    if (!expDigit) {
      src.Restore(atE);
      exponent = 0;
    } else if (expNegative) {
      exponent = -exponent;
    }
  }

  if (record) {
    if (kept > 0) {
      int64 last = shift + exponent;
      if (last > kMaxDecimalExponent) last = kMaxDecimalExponent;
      if (last < -kMaxDecimalExponent) last = -kMaxDecimalExponent;
      for (int32 i = 0; i < kept; ++i) {
        const int32 place = kept - 1 - i;
        r.bcd[place / 2] |= uInt8(digits[i] << (4 * (place % 2)));
      }
      r.exponent = int16(last);
      r.topIndex = int16(kept - 1);
    }
    if (negative) r.bcd[9] = 0x80;
    *record = r;
  }
  return true;
}

// Decimal exponents of the SI prefix letters (0 for a letter that is none).
inline int32 SIPrefixExponent(int32 c) {
  switch (c) {
    case 'y': return -24;
    case 'z': return -21;
    case 'a': return -18;
    case 'f': return -15;
    case 'p': return -12;
    case 'n': return -9;
    case 'u': return -6;
    case 'm': return -3;
    case 'k': return 3;
    case 'M': return 6;
    case 'G': return 9;
    case 'T': return 12;
    case 'P': return 15;
    case 'E': return 18;
    case 'Z': return 21;
    case 'Y': return 24;
    default: return 0;
  }
}

// Optional spaces and an SI prefix letter after a number; a letter that
// starts a word ("arg", "inf") is no prefix, but the imaginary unit may
// follow one. Adds the prefix's exponent to a finite record.
template <class Source>
void ParseSIPrefix(Source &src, PackedDecimal *record) {
  const auto start = src.Position();
  SkipSpaces(src);
  const int32 exponent = SIPrefixExponent(src.Peek());
  if (exponent != 0) {
    src.Next();
    const int32 after = src.Peek();
    if (!IsLetter(after) || after == 'i') {
      if (record->exponent != kDecimalInfinity && record->exponent != kDecimalNaN) {
        record->exponent = int16(record->exponent + exponent);
      }
      return;
    }
  }
  src.Restore(start);
}

// Reads a floating-point number (and, with si, a prefix letter after it)
// into *value: true when one was read, else NaN and the source unmoved.
template <class Source>
bool ScanExtended(Source &src, uInt8 separator, bool si, long double *value) {
  PackedDecimal record;
  if (!ParseDecimal(src, separator, &record)) {
    *value = __builtin_nanl("");
    return false;
  }
  if (si) ParseSIPrefix(src, &record);
  *value = DecimalToExt(&record);
  return true;
}

}  // namespace numscan
