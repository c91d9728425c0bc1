// The number-to-string primitives: radix texts padded with '0' or spaces,
// and exponent, fixed and engineering texts padded with spaces.
#include <string>

#include "zr/number_text.h"
#include "zr/number_time_text.h"
#include "zr/numeric.h"
#include "zr/support.h"

namespace {

constexpr int32 kMostNumberText = 256;

// *output becomes the text right-aligned in width with pad in front.
MgErr StorePadded(LStrHandle *output, const char *text, int32 length, int32 width, uInt8 pad) {
  // A width at or below the text's length, negative ones included, adds no padding and never cuts
  // the text. Width 4 turns "1F" into "001F" with '0' as pad.
  std::string padded(size_t(width > length ? width - length : 0), char(pad));
  padded.append(text, size_t(length));
  return LStrFromPtr(output, int32(padded.size()), padded.data());
}

// Drops the sign extension of narrow integers, so the 8-bit value -1 gives FF in hexadecimal
// rather than FFFFFFFF. Widths other than 1 and 2 keep all 32 bits.
uInt32 SourceBits(int32 value, int32 sourceWidth) {
  if (sourceWidth == 1) return uInt32(value) & 0xFF;
  if (sourceWidth == 2) return uInt32(value) & 0xFFFF;
  return uInt32(value);
}

// Texts of floats under a numeric format code.
MgErr RealString(int16 width, int32 code, uInt8 localized, LStrHandle *output, int32 typeCode, const void *value) {
  char text[kMostNumberText];
  const uInt8 separator = localized ? DefaultDecimalSeparator() : '.';
  const int32 length = NumToTextCore(value, typeCode & ~0x10, code, text, kMostNumberText, separator, nullptr);
  return StorePadded(output, text, length, width, ' ');
}

}  // namespace

MgErr NumberToHexadecimalString(int16 width, int32 value, LStrHandle *output, int32 sourceWidth) {
  char text[16];
  const int32 length = UIntToHexStr(SourceBits(value, sourceWidth), text);
  return StorePadded(output, text, length, width, '0');
}

MgErr NumberToOctalString(int16 width, int32 value, LStrHandle *output, int32 sourceWidth) {
  char text[16];
  const int32 length = UIntToOctStr(SourceBits(value, sourceWidth), text);
  return StorePadded(output, text, length, width, '0');
}

MgErr NumberToDecimalString(int16 width, int32 value, LStrHandle *output) {
  char text[16];
  // The conversion runs while the arguments are evaluated, so text is filled before StorePadded
  // reads it.
  return StorePadded(output, text, IntToDecStr(value, text), width, ' ');
}

MgErr NumberToUnsignedDecimalString(int16 width, uInt32 value, LStrHandle *output) {
  char text[16];
  return StorePadded(output, text, UIntToDecStr(value, text), width, ' ');
}

MgErr NumberToExponentialString(int16 width, int16 precision, uInt8 localized, LStrHandle *output, int32 typeCode,
                                const void *value) {
  // Exponent codes run from 1 to 63 and hold the precision plus one: precision 2 gives code 3. A
  // negative precision counts as 0 digits, and 62 or more ends at 63.
  const int32 code = precision < 0 ? 1 : precision >= 62 ? 63 : precision + 1;
  return RealString(width, code, localized, output, typeCode, value);
}

MgErr NumberToFractionalString(int16 width, int16 precision, uInt8 localized, LStrHandle *output, int32 typeCode,
                               const void *value) {
  // Fixed-point codes are the negated precision, from 0 down to -63, so 3 digits give -3 and 100
  // digits give -63. A negative precision must become 0 here, since negating it would give a
  // positive code, which means the exponent form.
  const int32 code = precision < 0 ? 0 : precision > 63 ? -63 : -precision;
  return RealString(width, code, localized, output, typeCode, value);
}

MgErr NumberToEngineeringString(int16 width, int16 precision, uInt8 localized, LStrHandle *output, int32 typeCode,
                                const void *value) {
  // Engineering codes start at 131 for 0 digits and end at 162 for 31, so precision 2 gives 133.
  // Unlike CodeOfSpec, which reads a negative precision as 6 digits, this takes it as 0.
  const int32 code = precision < 0 ? 131 : precision > 31 ? 162 : 131 + precision;
  return RealString(width, code, localized, output, typeCode, value);
}
