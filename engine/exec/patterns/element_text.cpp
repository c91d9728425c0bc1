// The text of one array element under a format, and the element scanned
// back from a field: the single-value forms the spreadsheet routines need.
// The format's first conversion takes the value; the text around it is
// literal ("%%" a '%', backslash codes decoded). Numbers are written by the
// engine's number-to-text service under the display code of the
// conversion letter: d 64, u 65, x 66, o 67, b 68, e p + 1 digits, p the SI
// form, g the e form when the decimal exponent is below -4 or above p and
// the f form otherwise, every other letter the f form with p digits (p
// unset: 6).
#include <cmath>
#include <cstring>

#include "exec/patterns/patterns_internal.h"

#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/strings.h"

namespace {

struct Conversion {
  bool found = false;
  bool left = false, plus = false, zero = false;
  int32 width = 0;
  int32 precision = -1;
  uInt8 letter = 0;
  int32 start = 0, end = 0;  // its bytes in the format
};

bool IsNumericCode(uInt8 code) { return (code >= 1 && code <= 14) || (code >= 0x19 && code <= 0x1E); }

// The format's first conversion.
Conversion FirstConversion(const uInt8 *f, int32 n) {
  Conversion c;
  for (int32 i = 0; i < n; ++i) {
    if (f[i] == '\\') {
      ++i;
      continue;
    }
    if (f[i] != '%') continue;
    if (i + 1 < n && f[i + 1] == '%') {
      ++i;
      continue;
    }
    c.start = i++;
    for (; i < n && std::strchr("-+^0#", f[i]); ++i) {
      c.left |= f[i] == '-';
      c.plus |= f[i] == '+';
      c.zero |= f[i] == '0';
    }
    for (; i < n && f[i] >= '0' && f[i] <= '9'; ++i) c.width = c.width < 100000 ? c.width * 10 + (f[i] - '0') : c.width;
    if (i < n && (f[i] == '.' || f[i] == '_')) {
      c.precision = 0;
      for (++i; i < n && f[i] >= '0' && f[i] <= '9'; ++i) c.precision = c.precision < 1000 ? c.precision * 10 + (f[i] - '0') : c.precision;
    }
    if (i < n && f[i] == '{')
      while (i < n && f[i] != '}') ++i;
    if (i < n && f[i] == '}') ++i;
    while (i < n && (f[i] == 'l' || f[i] == 'L' || f[i] == 'h')) ++i;
    if (i >= n) return Conversion{};
    c.letter = uInt8(ToLower(f[i]));
    c.end = i + 1;
    c.found = true;
    return c;
  }
  return c;
}

class TextWriter {
 public:
  explicit TextWriter(uInt8 *out) : out_(out) {}
  void Put(const uInt8 *bytes, int32 n) {
    if (out_ && n) std::memcpy(out_ + length_, bytes, size_t(n));
    length_ += n;
  }
  void PutByte(uInt8 c, int32 times = 1) {
    for (int32 i = 0; i < times; ++i) Put(&c, 1);
  }
  int32 Length() const { return length_; }

 private:
  uInt8 *out_;
  int32 length_ = 0;
};

void PutLiteral(TextWriter *w, const uInt8 *f, int32 from, int32 to) {
  for (const uInt8 *p = f + from, *end = f + to; p < end;) {
    if (*p == '\\') {
      w->PutByte(ParseBackslashCode(&p, end));
    } else if (*p == '%' && p + 1 < end && p[1] == '%') {
      w->PutByte('%');
      p += 2;
    } else {
      w->PutByte(*p++);
    }
  }
}

int32 DisplayCode(const Conversion &c, int32 typeCode, const void *value) {
  const int32 p = c.precision < 0 ? 6 : (c.precision > 63 ? 63 : c.precision);
  switch (c.letter) {
    case 'd': return kCodeSignedDecimal;
    case 'u': return kCodeUnsignedDecimal;
    case 'x': return kCodeHexadecimal;
    case 'o': return kCodeOctal;
    case 'b': return kCodeBinary;
    case 'e': return p + 1;
    case 'p': return 100 + (p > 30 ? 30 : p);
    case 'g': {
      const long double x = LoadNumAsExtended(typeCode, value, nullptr);
      const int32 exponent = x == 0 || std::isnan(double(x)) || std::isinf(double(x)) ? 0 : int32(std::floor(std::log10(std::fabs(double(x)))));
      return exponent < -4 || exponent > p ? p + 1 : -p;
    }
    default: return -p;
  }
}

// Writes text padded to the conversion's width.
void PutPadded(TextWriter *w, const Conversion &c, const uInt8 *text, int32 n, bool number) {
  const bool sign = number && c.plus && (n == 0 || text[0] != '-');
  const int32 pad = c.width > n + sign ? c.width - n - sign : 0;
  if (c.left) {
    if (sign) w->PutByte('+');
    w->Put(text, n);
    w->PutByte(' ', pad);
  } else if (c.zero && number) {
    const bool minus = n > 0 && text[0] == '-';
    if (sign) w->PutByte('+');
    if (minus) w->PutByte('-');
    w->PutByte('0', pad);
    w->Put(text + minus, n - minus);
  } else {
    w->PutByte(' ', pad);
    if (sign) w->PutByte('+');
    w->Put(text, n);
  }
}

void PutValue(TextWriter *w, const Conversion &c, const TypeDesc *td, const void *element) {
  const uInt8 code = TDCode(td);
  uInt8 text[256];
  if (IsNumericCode(code) || (code == 0x21 && c.letter != 's')) {
    const uInt8 one = code == 0x21 ? (*static_cast<const uInt8 *>(element) != 0) : 0;
    const void *value = code == 0x21 ? &one : element;
    const int32 typeCode = code == 0x21 ? kNumUInt8 : code & 0x0F;
    const int32 n = NumToText(value, typeCode, DisplayCode(c, typeCode, value), reinterpret_cast<char *>(text), 256);
    PutPadded(w, c, text, n, true);
  } else if (code == 0x21) {
    const char *word = *static_cast<const uInt8 *>(element) ? "TRUE" : "FALSE";
    const int32 n = int32(std::strlen(word));
    PutPadded(w, c, reinterpret_cast<const uInt8 *>(word), c.precision >= 0 && c.precision < n ? c.precision : n, false);
  } else if (code == 0x30) {
    LStrHandle s;
    std::memcpy(&s, element, sizeof s);
    const int32 n = s && *s ? LStrLen(*s) : 0;
    PutPadded(w, c, n ? LStrBuf(*s) : nullptr, c.precision >= 0 && c.precision < n ? c.precision : n, false);
  }
}

bool IsBlank(uInt8 c) { return c == ' ' || c == '\t'; }

}  // namespace

int32 FormatElementText(const TypeDesc *elementType, const void *element, const uInt8 *format, int32 formatLength,
                        uInt8 *out) {
  TextWriter w(out);
  const Conversion c = FirstConversion(format, formatLength);
  if (!c.found) {
    PutLiteral(&w, format, 0, formatLength);
    return w.Length();
  }
  PutLiteral(&w, format, 0, c.start);
  PutValue(&w, c, TDPSkipNames(elementType), element);
  PutLiteral(&w, format, c.end, formatLength);
  return w.Length();
}

MgErr ScanElementText(const TypeDesc *elementType, void *element, const uInt8 *format, int32 formatLength,
                      const uInt8 *field, int32 fieldLength) {
  const TypeDesc *td = TDPSkipNames(elementType);
  const uInt8 code = TDCode(td);
  const Conversion c = FirstConversion(format, formatLength);
  const uInt8 letter = c.found ? c.letter : (code == 0x30 ? 's' : 'g');
  if (code == 0x30) return LStrFromPtr(static_cast<LStrHandle *>(element), fieldLength, field) ? kErrMemFull : kErrNone;
  const uInt8 *p = field, *end = field + fieldLength;
  while (p < end && IsBlank(*p)) ++p;
  const int32 n = int32(end - p);
  if (code == 0x21 && letter == 's') {
    static const char *const kTrue[] = {"TRUE", "ON", "YES", "T", "Y"}, *const kFalse[] = {"FALSE", "OFF", "NO", "F"};
    int32 word = 0;
    while (word < n && !IsBlank(p[word])) ++word;
    for (const char *t : kTrue)
      if (int32(std::strlen(t)) == word && StrNCaseEqual(t, reinterpret_cast<const char *>(p), word)) *static_cast<uInt8 *>(element) = 1;
    for (const char *f : kFalse)
      if (int32(std::strlen(f)) == word && StrNCaseEqual(f, reinterpret_cast<const char *>(p), word)) *static_cast<uInt8 *>(element) = 0;
    return kErrNone;
  }
  if (!IsNumericCode(code) && code != 0x21) return kErrNone;
  const int32 typeCode = code == 0x21 ? kNumUInt8 : code & 0x0F;
  const uInt8 *cursor = p;
  if (std::strchr("duxob", letter)) {
    const int64 value = letter == 'd'   ? DecStrToNum(&cursor, n, kNumInt32)
                        : letter == 'u' ? ScanUnsigned(&cursor, n, kNumUInt32)
                        : letter == 'x' ? ScanHex(&cursor, n, kNumUInt32)
                        : letter == 'o' ? ScanOct(&cursor, n, kNumUInt32)
                                        : ScanBin(&cursor, n, kNumUInt32);
    if (cursor == p) return kErrNone;
    if (letter == 'd') {
      const int32 v = int32(value);
      ConvertNum(kNumInt32, &v, typeCode, element);
    } else {
      const uInt32 v = uInt32(value);
      ConvertNum(kNumUInt32, &v, typeCode, element);
    }
  } else {
    uInt8 value[32];
    if (!ScanFloat(&cursor, n, true, typeCode, value)) return kErrNone;
    std::memcpy(element, value, size_t(NumTypeSize(typeCode)));
  }
  if (code == 0x21) *static_cast<uInt8 *>(element) = *static_cast<uInt8 *>(element) != 0;
  return kErrNone;
}
