// Significant digits ('_') and hidden trailing zeros ('#') of conversion
// specs. Each part of a value (real, then imaginary) is handled on its
// own: the spec is rewritten for that part into a plain precision (and g
// resolved into e or f), the part is written with the numeric format code
// of the rewritten spec, and in significant-digits mode every digit past
// the significant ones is written as '0'.
#include <cmath>
#include <cstring>

#include "exec/format/format_internal.h"
#include "zr/debug.h"
#include "zr/fmt_spec.h"
#include "zr/number_text.h"
#include "zr/number_time_text.h"
#include "zr/numeric.h"
#include "zr/support.h"

namespace {

constexpr int32 kPartTextSize = 512;

int32 RealTypeOf(int32 numType) {
  switch (numType) {
    case kNumComplexSingle: return kNumSingle;
    case kNumComplexDouble: return kNumDouble;
    case kNumComplexExtended: return kNumExtended;
    default: return numType;
  }
}

// The numeric format code of a spec (letters f, e, p, d, u, with '^' the
// engineering form).
int32 CodeOfSpec(const FmtSpec &spec) {
  const int32 p = spec.precision < 0 ? 6 : spec.precision > 62 ? 62 : spec.precision;
  switch (spec.code) {
    case 'd': return 64;
    case 'u': return 65;
    case 'p': return 100 + (p > 30 ? 30 : p);
    case 'e': return spec.caret ? 131 + (p > 31 ? 31 : p) : p + 1;
    default: return -p;
  }
}

// The spec of a numeric format code, with 6 digits when precision is unset.
bool SpecOfCode(int32 code, int32 precision, FmtSpec *spec) {
  spec->precision = precision < 0 ? 6 : precision;
  if (code == 64 || code == 65) {
    spec->code = code == 64 ? 'd' : 'u';
  } else if (code >= 1 && code <= 63) {
    spec->code = 'e';
  } else if (code >= 100 && code <= 130) {
    spec->code = 'p';
  } else if (code >= 131 && code <= 162) {
    spec->code = 'e';
    spec->caret = 1;
  } else if (code <= 0 && code >= -63) {
    spec->code = 'f';
  } else {
    return false;
  }
  return true;
}

// Writes x (stored as the real type) under the spec's code.
int32 PartText(long double x, int32 realType, const FmtSpec &spec, char *buffer, int32 size, uInt8 separator,
               int32 *siExponent) {
  uInt8 stored[16] = {};
  const bool integer = spec.code == 'd' || spec.code == 'u';
  if (integer && NumTypeClass(realType) != kNumClassFloat) {
    // A rounded integer may pass its type's range: write it as a real.
    StoreExtendedAs(kNumExtended, stored, x, 0);
    return NumToTextCore(stored, kNumExtended, 0, buffer, size, separator, nullptr);
  }
  StoreExtendedAs(realType, stored, x, 0);
  return NumToTextCore(stored, realType, integer ? 0 : CodeOfSpec(spec), buffer, size, separator, siExponent);
}

bool IsDigitByte(char c) { return c >= '0' && c <= '9'; }

// Every digit after the first n significant ones (counted from the first
// nonzero digit, across the point) as '0', up to an exponent, an SI
// prefix letter or a word.
void ZeroInsignificant(char *text, int32 length, int32 n) {
  int32 seen = 0;
  for (int32 i = 0; i < length; ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return;
    if (!IsDigitByte(c) || (seen == 0 && c == '0')) continue;
    if (++seen > n) text[i] = '0';
  }
}

// Rounds x to n significant digits through its exponent text: the
// rounded value and the number of digits before its point.
bool RoundToDigits(long double *x, int32 n, int32 *k) {
  if (n < 1 || n > 63) {
    DInternalWarn("Bad arg");
    return false;
  }
  uInt8 stored[16] = {};
  StoreExtendedAs(kNumExtended, stored, *x, 0);
  char text[128];
  const int32 length = NumToTextCore(stored, kNumExtended, n, text, sizeof text, '.', nullptr);
  const char *e = static_cast<const char *>(std::memchr(text, 'E', size_t(length)));
  if (!e) {
    DInternalWarn("Non Eng String: %s", text);
    return false;
  }
  long double rounded = 0;
  if (!TextToNumCore(reinterpret_cast<const uInt8 *>(text), length, kNumExtended, &rounded, n, '.')) return false;
  *x = rounded;
  const uInt8 *exponent = reinterpret_cast<const uInt8 *>(e + 1);
  if (*exponent == '+') ++exponent;  // DecStrToNum takes only '-'
  *k = int32(DecStrToNum(&exponent, int32(reinterpret_cast<const uInt8 *>(text + length) - exponent), kNumInt32)) + 1;
  return true;
}

}  // namespace

int32 SigDigitsForType(int32 typeCode) {
  switch (typeCode) {
    case kNumInt8: case kNumUInt8: return 3;
    case kNumInt16: case kNumUInt16: return 5;
    case kNumInt32: case kNumUInt32: return 10;
    case kNumInt64: case kNumUInt64:
      DWarn("Not yet supported");
      return 20;
    case kNumSingle: case kNumComplexSingle: return 6;
    case kNumDouble: case kNumExtended: case kNumComplexDouble: case kNumComplexExtended: return 13;
    default:
      DWarn("Bad tc");
      return 0;
  }
}

namespace fmtstr {

// g into e or f for the value x.
void ChooseG(FmtSpec *spec, long double x) {
  if (spec->code != 'g') return;
  const int32 p = spec->precision < 0 ? 6 : spec->precision;
  const int32 e = DecimalExponent(double(x));
  if (e < -4 || e > (spec->significantDigits ? p - 1 : p)) {
    spec->code = 'e';
  } else {
    spec->code = 'f';
    spec->caret = 0;
  }
}

// Significant digits into a plain precision for the part x of the type;
// x may be rounded. Returns the digit count n.
int32 ApplySigDigits(FmtSpec *spec, long double *x, int32 numType) {
  ChooseG(spec, *x);
  const int32 most = SigDigitsForType(numType);
  int32 n = spec->precision < 0 ? FmtDefaultPrecision(*spec) : spec->precision;
  if (n < 1) n = 1;
  if (most > 0 && n > most) n = most;
  spec->significantDigits = 0;
  if (!std::isfinite(*x)) {
    spec->code = 'e';
    spec->precision = n - 1;
    return n;
  }
  int32 k = 1;
  if (*x != 0 && !RoundToDigits(x, n, &k)) return n;
  if (*x == 0) k = 1;
  int32 j = k;
  if (spec->code == 'e' && !spec->caret) j = 1;
  else if (spec->code == 'p' || spec->code == 'e') j = ((k - 1) % 3 + 3) % 3 + 1;
  const bool integer = spec->code == 'd' || spec->code == 'u';
  if (n >= j) {
    spec->precision = integer ? 0 : n - j;
  } else {
    const long double unit = std::pow(10.0L, k - n);
    const long double q = *x / unit;
    *x = (q < 0 ? -std::floor(-q + 0.5L) : std::floor(q + 0.5L)) * unit;
    spec->precision = 0;
  }
  return n;
}

// The precision lowered by the zeros the part would end its fraction with.
void ApplyHideZeros(FmtSpec *spec, long double x, int32 realType) {
  char text[kPartTextSize];
  const uInt8 separator = DefaultDecimalSeparator();
  const int32 length = PartText(x, realType, *spec, text, kPartTextSize, separator, nullptr);
  const char *point = static_cast<const char *>(std::memchr(text, separator, size_t(length)));
  if (!point) return;
  int32 end = int32(point - text) + 1;
  while (end < length && IsDigitByte(text[end])) ++end;
  int32 zeros = 0;
  for (int32 i = end - 1; i > int32(point - text) && text[i] == '0'; --i) ++zeros;
  int32 p = (spec->precision < 0 ? 6 : spec->precision) - zeros;
  if (p < 0) {
    DWarn("NumToText added too many zeros or bad logic");
    p = 0;
  }
  spec->precision = p;
}

}  // namespace fmtstr

using namespace fmtstr;

int32 FormatNumberWithSpec(const void *value, int32 typeCode, int32 code, int32 precision, char *buffer, int32 size,
                           uInt8 separator, int32 *siExponent, bool sigDigits, bool hideZeros) {
  const int32 numType = typeCode & ~0x10;
  FmtSpec base;
  if (code >= 66 && code <= 68) return NumToTextCore(value, numType, code, buffer, size, separator, siExponent);
  if (!SpecOfCode(code, precision, &base)) {
    DWarn("Need to handle code %x", unsigned(code));
    return NumToTextCore(value, numType, code, buffer, size, separator, siExponent);
  }
  // Integer letters take a real value as the integer text does: as a
  // 32-bit integer (saturated).
  int32 whole = 0;
  if ((code == 64 || code == 65) && NumTypeClass(numType) >= kNumClassFloat) {
    whole = code == 64 ? NumAsI32(numType, value) : int32(NumAsU32(numType, value));
    return FormatNumberWithSpec(&whole, code == 64 ? kNumInt32 : kNumUInt32, code, precision, buffer, size, separator,
                                siExponent, sigDigits, hideZeros);
  }
  base.significantDigits = sigDigits;
  base.alternate = hideZeros;
  long double parts[2];
  parts[0] = LoadNumAsExtended(numType, value, &parts[1]);
  const bool complex = NumTypeClass(numType) == kNumClassComplex;
  const int32 realType = RealTypeOf(numType);
  int32 length = 0;
  for (int32 part = 0; part < (complex ? 2 : 1); ++part) {
    FmtSpec spec = base;
    long double x = parts[part];
    int32 n = 0;
    if (sigDigits) n = ApplySigDigits(&spec, &x, realType);
    if (hideZeros) ApplyHideZeros(&spec, x, realType);
    char text[kPartTextSize];
    int32 textLength = PartText(x, realType, spec, text, kPartTextSize, separator, siExponent);
    if (sigDigits) ZeroInsignificant(text, textLength, n);
    const char *glue = part == 0 ? "" : x >= 0 ? " +" : " ";
    const int32 glueLength = int32(std::strlen(glue));
    if (length + glueLength + textLength + 3 >= size) break;
    std::memcpy(buffer + length, glue, size_t(glueLength));
    length += glueLength;
    std::memcpy(buffer + length, text, size_t(textLength));
    length += textLength;
  }
  if (complex && length + 2 < size) {
    std::memcpy(buffer + length, " i", 2);
    length += 2;
  }
  if (length < size) buffer[length] = '\0';
  return length;
}

namespace {
// Parses the spec text, applies the rewrite for the value, writes it back.
template <typename Rewrite>
void RewriteSpec(ZRSubString *specText, const TypeDesc *td, const void *value, Rewrite rewrite) {
  FmtSpec spec;
  if (!specText || !ParseFmtSpec(*specText, &spec)) {
    DWarn("Bad newPCode");
    return;
  }
  const int32 numType = td ? NumTypeOf(td) : 0;
  if (!numType || !value || NumTypeClass(numType) == kNumClassNone) {
    DWarn("Bad DataType for AutoFormat");
    return;
  }
  long double x = LoadNumAsExtended(numType, value, nullptr);
  if (rewrite(&spec, &x, RealTypeOf(numType))) (void)FmtSpecToText(spec, specText);
}
}  // namespace

void SigFigFormat(ZRSubString *specText, const TypeDesc *td, const void *value) {
  RewriteSpec(specText, td, value, [](FmtSpec *spec, long double *x, int32 realType) {
    if (!spec->significantDigits) {
      DInternalWarn("SigFigFormat called unnecessarily");
      return false;
    }
    const uInt8 letter = spec->code;
    if (letter != 'd' && letter != 'u' && letter != 'e' && letter != 'f' && letter != 'g' && letter != 'p') {
      DWarn("What type is %c?  Should it be allowed as AutoPrecision?", letter);
      spec->significantDigits = 0;
      return true;
    }
    (void)ApplySigDigits(spec, x, realType);
    return true;
  });
}

void HideTrailingZerosFormat(ZRSubString *specText, const TypeDesc *td, const void *value) {
  RewriteSpec(specText, td, value, [](FmtSpec *spec, long double *x, int32 realType) {
    ChooseG(spec, *x);
    ApplyHideZeros(spec, *x, realType);
    return true;
  });
}

void GFormatChoose(ZRSubString *specText, const TypeDesc *td, const void *value) {
  RewriteSpec(specText, td, value, [](FmtSpec *spec, long double *x, int32) {
    ChooseG(spec, *x);
    return true;
  });
}
