// The conversions of the formatting engine: numbers through the engine's
// number-to-text routines, byte texts with their budget, points,
// rectangles and paths.
#include <cmath>
#include <cstring>
#include <vector>

#include "manager/format/format_internal.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/path.h"
#include "zr/printf.h"
#include "zr/strings.h"

// The first byte is the length, 15, and the text follows it; WritePath reads it that way, so a new
// text needs a new count.
uInt8 gPathTooLongText[256] = "\x0F<path too long>";

namespace fmt {
namespace {
constexpr int32 kMaxFixedDigits = 63;
constexpr int32 kMaxExponentDigits = 17;
constexpr int32 kPathTooLong = 253;

// A number field: fill before the text (a leading '-' before zeros), or
// spaces after it.
void NumberField(Output *out, const Spec &spec, const char *text, int32 n) {
  // The width is a minimum: a longer text is written whole.
  const int32 pad = spec.width > n ? spec.width - n : 0;
  if (spec.left) {
    out->PutText(text, n);
    for (int32 i = 0; i < pad; ++i) out->Put(' ');
    return;
  }
  // The sign goes before the zeros, and pad was computed with the sign counted: "-5" in width 5
  // gives "-0005".
  if (spec.fill == '0' && n > 0 && text[0] == '-') {
    out->Put('-');
    ++text;
    --n;
  }
  for (int32 i = 0; i < pad; ++i) out->Put(spec.fill);
  out->PutText(text, n);
}

// A byte-text field: with a precision of 0 or more every byte written,
// fill included, uses one unit of that budget.
void TextField(Output *out, const Spec &spec, const uInt8 *text, int32 n) {
  // -1 means no limit. The fill is charged before the text, so "ab" with width 5 and precision 3
  // comes out as three spaces and no letters.
  int32 budget = spec.precision >= 0 ? spec.precision : -1;
  auto put = [&](uInt8 c) {
    if (budget == 0) return;
    if (budget > 0) --budget;
    out->Put(c);
  };
  const int32 pad = spec.width > n ? spec.width - n : 0;
  if (!spec.left)
    for (int32 i = 0; i < pad; ++i) put(spec.fill);
  for (int32 i = 0; i < n; ++i) put(text[i]);
  if (spec.left)
    for (int32 i = 0; i < pad; ++i) put(' ');
}

int32 IntegerCode(uInt8 conversion) {
  switch (conversion) {
    case 'u': return kCodeUnsignedDecimal;
    case 'x': return kCodeHexadecimal;
    case 'o': return kCodeOctal;
    case 'b': return kCodeBinary;
    default: return kCodeSignedDecimal;
  }
}

void WriteInt16(Output *out, int16 v, uInt8 separator) {
  char text[256];
  out->PutText(text, NumberText(&v, kNumInt16, kCodeSignedDecimal, separator, text));
}

void WritePath(Output *out, Path path) {
  LStr probe{};
  // A count of -1 goes in and the length of the path's text is read back from it, so the buffer
  // can be sized before the real call. A null path or a failed conversion writes nothing.
  probe.cnt = -1;
  if (!path || FPathToText(path, &probe) != kErrNone) return;
  if (probe.cnt >= kPathTooLong) {
    out->PutText(reinterpret_cast<const char *>(gPathTooLongText + 1), gPathTooLongText[0]);
    return;
  }
  // The four extra bytes leave room for the count in front of the text.
  std::vector<uInt8> buffer(size_t(probe.cnt) + 4);
  LStr *text = reinterpret_cast<LStr *>(buffer.data());
  text->cnt = 0;
  if (FPathToText(path, text) == kErrNone) out->PutText(reinterpret_cast<const char *>(LStrBuf(text)), text->cnt);
}
}  // namespace

// The buffer must hold 256 bytes: that size is passed on as a constant, not taken from the caller.
int32 NumberText(const void *value, int32 numType, int32 code, uInt8 separator, char *buffer) {
  return NumToTextCore(value, numType, code, buffer, 256, separator, nullptr);
}

// Estimates the room from the power of ten, not from the printed text: 12345 counts 4, -12345
// counts 5 and 0.00012 counts 3. WriteConversion uses the answer to choose between fixed and
// exponent form.
bool FixedFits(int32 numType, const void *value, int32 room) {
  if (!value) return true;
  const int32 type = numType & 0xF;
  const bool complex = NumTypeClass(type) == kNumClassComplex;
  const bool extended = type == kNumExtended || type == kNumComplexExtended;
  long double imaginaryPart = 0;
  const long double realPart = LoadNumAsExtended(type, value, &imaginaryPart);
  // A NaN counts as negative and as zero, as the x87 compare has it.
  auto negative = [](double v) { return std::isnan(v) || v < 0; };
  auto zero = [](double v) { return std::isnan(v) || v == 0; };
  auto digits = [](double v) { return int32(std::fabs(std::trunc(std::log10(std::fabs(v))))); };
  int32 count = 0;
  if (complex) {
    count = 4;
    const double im = double(imaginaryPart);
    // An extended value too large for a double also arrives here as infinity; the extended types
    // are refused in both cases.
    if (std::isinf(im)) return !extended && room >= 3;
    if (negative(im)) ++count;
    count += zero(im) ? 1 : digits(im);
  }
  const double re = double(realPart);
  if (negative(re)) ++count;
  // Zero and NaN must leave before digits(), because their logarithm has no integer value. NaN has
  // counted as negative too, so a real NaN needs a room of 2.
  if (zero(re)) return count + 1 <= room;
  if (std::isinf(re)) return !extended && room >= 3;
  return count + digits(re) <= room;
}

void WriteConversion(Output *out, const Spec &spec, const ArgValue &value, uInt8 separator) {
  char text[256];
  switch (spec.conversion) {
    case 'd':
    case 'u':
    case 'x':
    case 'o':
    case 'b': {
      // Without a number type the value lies in the argument itself; with one, value.p points to
      // it. TagOf must agree, since it decides how the argument is fetched.
      const void *number = spec.numType ? value.p : &value.i;
      const int32 type = spec.numType ? spec.numType : kNumInt32;
      NumberField(out, spec, text, NumberText(number, type, IntegerCode(spec.conversion), separator, text));
      return;
    }
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'f':
    case 'F': {
      const void *number = spec.numType ? value.p : &value.d;
      const int32 type = spec.numType ? spec.numType : kNumDouble;
      int32 code;
      const bool fixed = spec.conversion == 'f' || spec.conversion == 'F';
      // A negative code asks for that many fixed decimals, a positive one for significant digits.
      // "%.2f" of 3.14159 gives -2; "%8.2f" of 1e20 does not fit, as 20 exceeds the room of 7, and
      // gives 3.
      if (fixed && FixedFits(type, number, spec.width > 0 ? spec.width - 1 : 18)) {
        code = -(spec.precision < 0 ? 6 : std::min(spec.precision, kMaxFixedDigits));
      } else {
        // Without a precision the width decides: 10 gives 5 digits, 30 gives 25 cut to 17, and 6
        // or less gives 7.
        code = spec.precision >= 0 ? spec.precision + 1 : spec.width > 6 ? spec.width - 5 : 7;
        code = std::min(code, kMaxExponentDigits);
      }
      NumberField(out, spec, text, NumberText(number, type, code, separator, text));
      return;
    }
    case 's': {
      const uInt8 *s = static_cast<const uInt8 *>(value.p);
      // A null pointer counts as an empty text, so the padding is still written.
      TextField(out, spec, s, s ? int32(strlen(reinterpret_cast<const char *>(s))) : 0);
      return;
    }
    case 'p': {
      const uInt8 *p = static_cast<const uInt8 *>(value.p);
      // With 'l' the argument is an LStr with its own count; otherwise the first byte holds the
      // length and the text starts after it.
      if (spec.isLong) {
        const LStr *l = static_cast<const LStr *>(value.p);
        TextField(out, spec, l ? LStrBuf(l) : nullptr, l ? l->cnt : 0);
      } else {
        TextField(out, spec, p ? p + 1 : nullptr, p ? p[0] : 0);
      }
      return;
    }
    case 'P': {
      const LStr *l = static_cast<const LStr *>(value.p);
      TextField(out, spec, l ? LStrBuf(l) : nullptr, l ? l->cnt : 0);
      return;
    }
    case 'H': {
      LStrHandle h = static_cast<LStrHandle>(const_cast<void *>(value.p));
      // A null handle and a handle to null both count as empty text.
      TextField(out, spec, h && *h ? LStrBuf(*h) : nullptr, h && *h ? (*h)->cnt : 0);
      return;
    }
    case 'c': {
      // Lowest byte first, whatever the machine's byte order: 0x64636261 with width 4 writes
      // "abcd".
      const uInt8 bytes[4] = {uInt8(value.u), uInt8(value.u >> 8), uInt8(value.u >> 16), uInt8(value.u >> 24)};
      if (spec.width == 2 || spec.width == 4) {
        Spec field = spec;
        // Here the width was a byte count, so it is cleared to keep TextField from padding; a
        // precision still limits the bytes.
        field.width = 0;
        TextField(out, field, bytes, spec.width);
      } else {
        out->Put(bytes[0]);
      }
      return;
    }
    case 'Q':
      out->PutText("hv", 2);
      [[fallthrough]];
    case 'q':
      out->Put('(');
      // The high half comes first: 0x00030004 is written as "(3,4)", and with 'Q' as "hv(3,4)".
      WriteInt16(out, int16(value.u >> 16), separator);
      out->Put(',');
      WriteInt16(out, int16(value.u & 0xFFFF), separator);
      out->Put(')');
      return;
    case 'R':
      out->PutText("tlbr", 4);
      [[fallthrough]];
    case 'r': {
      const int16 *rect = static_cast<const int16 *>(value.p);
      out->Put('(');
      for (int32 i = 0; i < 4; ++i) {
        if (i) out->PutText(", ", 2);
        // A null rectangle is written as four zeros.
        WriteInt16(out, rect ? rect[i] : 0, separator);
      }
      out->Put(')');
      return;
    }
    case 'z': WritePath(out, static_cast<Path>(const_cast<void *>(value.p))); return;
    default: return;
  }
}
}  // namespace fmt
