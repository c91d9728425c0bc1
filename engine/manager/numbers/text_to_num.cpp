// Text to number under a display-format code: integers by the code's
// radix, real values as decimal numbers (an SI prefix letter may end
// them), complex values as "re +im i", "im i" or "magnitude arg angle".
#include "manager/format/format_internal.h"
#include "manager/numbers/number_text_internal.h"
#include "zr/fpu.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/support.h"

namespace {

using numscan::SkipSpaces;
using numscan::TextSource;

// A number, then its SI prefix, scaled by 10^offset.
bool ReadReal(TextSource &src, uInt8 separator, bool si, int32 offset, long double *value) {
  PackedDecimal record;
  if (!numscan::ParseDecimal(src, separator, &record)) return false;
  // The prefix is added to the record's decimal exponent before conversion, so "1.5k" becomes 15 x
  // 10^2 and is converted only once.
  if (si) numscan::ParseSIPrefix(src, &record);
  *value = DecimalToExt(&record);
  if (offset != 0) *value = ScaleByPowerOfTen(*value, offset);
  return true;
}

// Skips trailing spaces as it looks, so the cursor moves even when the answer is false.
bool AtEnd(TextSource &src) {
  SkipSpaces(src);
  return src.Peek() == -1;
}

// The word must be in lower-case letters, since 0x20 is set only in the bytes read; the end of the
// text, -1, matches no letter. A mismatch puts the cursor back.
bool MatchWordIgnoringCase(TextSource &src, const char *word) {
  const uInt8 *start = src.Position();
  for (; *word; ++word, src.Next()) {
    if ((src.Peek() | 0x20) != *word) {
      src.Restore(start);
      return false;
    }
  }
  return true;
}

// True means the whole text was used. On false the cursor and both parts may be half changed, so
// the caller must discard them.
bool ReadComplex(TextSource &src, uInt8 separator, bool si, int32 offset, long double *re, long double *im) {
  if (!ReadReal(src, separator, si, offset, re)) return false;
  *im = 0;
  SkipSpaces(src);
  if (src.Peek() == -1) return true;
  // A lone imaginary number: "4 i" was read as re = 4 and is moved to im.
  if (src.Peek() == 'i') {
    src.Next();
    if (!AtEnd(src)) return false;
    *im = *re;
    *re = 0;
    return true;
  }
  const bool polar = MatchWordIgnoringCase(src, "arg");
  SkipSpaces(src);
  // ParseDecimal refuses a signed "nan", so the plus is passed here to let "1 +nan i" read; a
  // minus is left for it to apply.
  if (src.Peek() == '+') src.Next();
  // The offset scales lengths, not angles, so a polar text has it applied to the magnitude alone.
  if (!ReadReal(src, separator, si, polar ? 0 : offset, im)) return false;
  if (!polar) {
    SkipSpaces(src);
    if (src.Peek() != 'i') return false;
    src.Next();
    return AtEnd(src);
  }
  if (!AtEnd(src)) return false;
  const long double magnitude = *re, angle = *im;
  ExtPolarToRectPair(magnitude, angle, re, im);
  return true;
}

int32 ReadNumber(const uInt8 *text, int32 length, int32 typeCode, void *out, int32 code, uInt8 separator,
                 int32 offset) {
  if (!text) return 0;
  const int32 type = typeCode & 0xF;
  const int32 numClass = NumTypeClass(type);
  const KCode kcode(code);
  int32 family = kcode.Family();
  // Under a time code only a complex type is read, as plain numbers; other types return 0 with out
  // untouched.
  if (family == kKFamilyRelativeTime || family == kKFamilyAbsoluteTime) {
    if (numClass != kNumClassComplex) return 0;
    family = kKFamilyFixed;
  }
  // Relies on the radix families being numbered consecutively from signed to binary.
  const bool radix = family >= kKFamilySigned && family <= kKFamilyBinary;
  if (numClass == kNumClassSigned || numClass == kNumClassUnsigned || radix)
    return kcode.TextToInteger(text, length, type, out) ? 1 : 0;
  if (numClass == kNumClassNone) return 0;

  TextSource src(text, length);
  const long double nan = __builtin_nanl("");
  long double re, im = 0;
  // ReadComplex checks for the end itself; a real needs AtEnd, so "12 x" fails.
  const bool read = numClass == kNumClassComplex ? ReadComplex(src, separator, true, offset, &re, &im)
                                                  : ReadReal(src, separator, true, offset, &re) && AtEnd(src);
  if (!read) {
    // Text that does not parse still writes out, as NaN in both parts.
    StoreExtendedAs(type, out, nan, nan);
    return 0;
  }
  return StoreExtendedAs(type, out, re, im);
}

}  // namespace

int32 TextToNumCore(const uInt8 *text, int32 length, int32 typeCode, void *out, int32 code, uInt8 separator) {
  return ReadNumber(text, length, typeCode, out, code, separator, 0);
}

int32 TextToNum(const uInt8 *text, int32 length, int32 typeCode, void *out, int32 code) {
  return TextToNumCore(text, length, typeCode, out, code, DefaultDecimalSeparator());
}

// The slot holds the exponent that the text leaves out (the inverse of
// NumToTextCore's slot), or 100 for none.
int32 TextToNumSI(const uInt8 *text, int32 length, int32 typeCode, void *out, int32 code, uInt8 separator,
                  int32 *exponentSlot) {
  // With a slot of 3, "1.5" reads as 1500; the slot is only read, and a null one means no scaling.
  const int32 offset = exponentSlot && *exponentSlot != kExponentSlotNone ? *exponentSlot : 0;
  return ReadNumber(text, length, typeCode, out, code, separator, offset);
}
