// The preflight, an upper bound of what the format engine writes, and the
// formatting into a buffer of that size.
//
// The bound of a number follows its form: integer letters by the width
// of the argument's type (a 64-bit value needs up to 20 decimal and 22
// octal digits); fixed notation by its fraction digits and the value's
// decimal exponent (up to 308 digits before the point: beyond that the
// text takes the exponent form); exponent, SI and engineering forms by
// their digits and an exponent of up to four digits.
#include <algorithm>
#include <cmath>

#include "exec/format/format_internal.h"
#include "zr/debug.h"
#include "zr/numeric.h"
#include "zr/path.h"
#include "zr/units.h"
#include "zr/value_text.h"

using namespace fmtstr;

namespace {

constexpr int64 kMostBytes = 0x3FFFFFFF;

int64 IntegerBound(uInt8 letter, int32 numType) {
  const bool wide = numType == kNumInt64 || numType == kNumUInt64;
  switch (letter) {
    case 'x': return wide ? 16 : 8;
    case 'o': return wide ? 22 : 11;
    case 'b': return wide ? 64 : 32;
    default: return wide ? 20 : 11;  // d, u: sign and digits
  }
}

int64 RealBound(int32 fractionDigits, long double x) {
  // The decimal exponent from the binary one, rounded up: no logarithm.
  // Past the double range the fixed form gives way to the exponent form,
  // whose room is counted anyway.
  const double d = double(x);
  int32 e = std::isfinite(d) && d != 0 ? (std::abs(std::ilogb(d)) + 1) * 30103 / 100000 + 1 : 308;
  if (e > 308) e = 308;
  // Sign, digits before the point (one more from rounding), separator,
  // fraction, and room for the exponent form: "E", sign, four digits.
  return 1 + (e + 2) + 1 + fractionDigits + 6;
}

int64 NumberBound(const Conversion &c, const ArgRef &arg) {
  const ArgKind kind = KindOf(arg.td);
  int32 numType = kind == ArgKind::kBoolean ? kNumUInt8 : NumTypeOf(arg.td);
  const uInt8 letter = IsNumericLetter(c.letter) ? c.letter : 'f';
  int64 bound;
  if (IsIntegerLetter(letter)) {
    bound = IntegerBound(letter, numType) + (c.sigDigits ? 2 : 0);
    if (NumTypeClass(numType) == kNumClassComplex) bound = 2 * bound + 5;
  } else {
    const int32 p = c.precision < 0 ? 6 : c.precision;
    const int32 digits = c.sigDigits || c.caret || letter == 'p' ? 63 : std::min(p, 62) + 1;  // p may be 2^31 - 1
    long double im = 0;
    long double re = kind == ArgKind::kBoolean || !arg.data ? 1 : LoadNumAsExtended(numType, arg.data, &im);
    // A unit text converts the value before it is written, and a smaller
    // unit gives it more digits: bound the converted value.
    double offset = 0, scale = 0;
    if (c.hasUnit && HasUnit(arg.td) && UnitTextToFactor(c.unit, &offset, &scale, arg.td, nullptr) == 1 &&
        scale != 0) {
      re = re / scale - offset;
      im = im / scale - offset;
    }
    bound = RealBound(digits, re) + (c.caret ? 2 : 0);
    if (NumTypeClass(numType) == kNumClassComplex) bound = bound + RealBound(digits, im) + (c.caret ? 2 : 0) + 5;
  }
  return bound;
}

// The unit that follows a number with a unit, after its padding.
int64 UnitBound(const Conversion &c, const ArgRef &arg) {
  const uInt8 letter = IsNumericLetter(c.letter) ? c.letter : 'f';
  if (!HasUnit(arg.td) || IsIntegerLetter(letter)) return 0;
  uInt8 label[256];
  UnitLabelOfType(arg.td, label);
  // A unit text that takes the number's SI prefix grows by the prefix and
  // a '-' at most ("in" becomes "m-in").
  return std::max<int64>(c.hasUnit ? c.unit[0] + 3 : 0, label[0]) + 3;
}

int64 LongestItem(const TypeDesc *td) {
  int64 longest = 0;
  for (int32 i = 0, n = EnumItemCount(td); i < n; ++i)
    if (ConstPStr item = EnumItem(td, i)) longest = std::max<int64>(longest, item[0]);
  return longest;
}

int64 ConversionBound(const Conversion &c, const ArgRef &arg, bool endOfLine) {
  const ArgKind kind = KindOf(arg.td);
  const bool textLetter = !IsNumericLetter(c.letter);
  int64 text = -1;
  switch (kind) {
    case ArgKind::kString:
    case ArgKind::kSubString: {
      const uInt8 *bytes;
      int32 length;
      TextOf(arg.td, arg.data, &bytes, &length);
      text = length;
      if (c.precision >= 0) text = std::min<int64>(text, c.precision);
      if (endOfLine) text *= 2;
      break;
    }
    case ArgKind::kPath: {
      LStr probe = {-1, {0}};
      const Path path = arg.data ? *static_cast<const Path *>(arg.data) : nullptr;
      text = path && FPathToText(path, &probe) == kErrNone && probe.cnt > 0 ? probe.cnt : 0;
      break;
    }
    case ArgKind::kBoolean:
      if (textLetter) text = 5;
      break;
    case ArgKind::kEnum:
      if (textLetter) text = LongestItem(arg.td);
      break;
    case ArgKind::kOther: text = 0; break;
    default: break;
  }
  if (text >= 0 && c.precision >= 0) text = std::min<int64>(text, c.precision);
  if (text >= 0) return std::max<int64>(text + (c.plus ? 1 : 0), c.width);
  // The width pads the number alone; its unit follows the padding.
  return std::max<int64>(NumberBound(c, arg) + (c.plus ? 1 : 0), c.width) + UnitBound(c, arg);
}

}  // namespace

int32 FormatPreflight(const FormatValues &values, const uInt8 *format, int32 formatLength, bool endOfLine) {
  FormatReader reader(format, formatLength);
  int32 taken = 0;
  int64 total = 0;
  for (Item item = reader.Next(); item != Item::kEnd && total <= kMostBytes; item = reader.Next()) {
    if (item == Item::kLiteral) {
      total += reader.literalLength() * (endOfLine ? 2 : 1);
    } else if (item == Item::kConversion) {
      ArgRef arg;
      total += NextArg(values, &taken, &arg) ? ConversionBound(reader.conversion(), arg, endOfLine)
                                             : reader.rawLength();
    }
  }
  return total > kMostBytes ? -1 : int32(total);
}

int32 FormatToBuffer(const FormatValues &values, const uInt8 *format, int32 formatLength, uInt8 *buffer,
                     int32 size) {
  MemByteStream sink(buffer, size);
  MgErr err = kErrNone;
  const int32 written = FormatToSink(values, format, formatLength, &sink, false, &err);
  if (written < 0) DAbort("fmt cvt overwrote memory");
  return written;
}
