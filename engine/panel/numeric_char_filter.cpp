// The characters that may be typed into the text of a numeric display:
// chosen by the display code's family (radix digits, time texts, any
// character for absolute times) and, for decimal forms, by the class of
// the data's numeric type.
#include <cstring>

#include "manager/format/format_internal.h"
#include "zr/numeric.h"
#include "zr/panel_text.h"
#include "zr/support.h"

namespace {
// Blank, SI prefixes, digits, exponent letters, signs, the letters of
// inf, INF and NaN, then those of polar forms.
constexpr char kNumberChars[] = " yzafpnumkMGTPEZY0123456789Ee+-infINFaArgRG";
constexpr int32 kSignedCount = 31;
constexpr int32 kUnsignedCount = 30;
constexpr int32 kFloatCount = 39;
constexpr int32 kComplexCount = 43;

int32 NumberCharCount(int32 typeCode) {
  const int32 low = typeCode & 0xFF;
  if (low == 0 || low > 30) return kSignedCount;
  switch (NumTypeClass(low)) {
    case kNumClassComplex: return kComplexCount;
    case kNumClassUnsigned: return kUnsignedCount;
    case kNumClassSigned: return kSignedCount;
    default: return kFloatCount;
  }
}

bool InSet(int32 character, const char *set, int32 count) {
  for (int32 i = 0; i < count; ++i)
    if (uInt8(set[i]) == uInt8(character)) return true;
  return false;
}
}  // namespace

int32 NumericCharAllowed(int32 character, int32 typeCode, int32 formatCode) {
  if (character == 8 || character == 127) return 1;
  const bool radix = formatCode == kKFamilyHex || formatCode == kKFamilyOctal || formatCode == kKFamilyBinary;
  if (!radix && uInt8(character) == DefaultDecimalSeparator()) return 1;
  const int32 family = KCode(formatCode).Family();
  switch (family) {
    case kKFamilyHex: return InSet(character, "0123456789aAbBcCdDeEfF+-", 24);
    case kKFamilyOctal: return InSet(character, "01234567+-", 10);
    case kKFamilyBinary: return InSet(character, "01+-", 4);
    case kKFamilyRelativeTime: return character == ':' || InSet(character, kNumberChars, kFloatCount);
    case kKFamilyAbsoluteTime: return 1;
    default: return InSet(character, kNumberChars, NumberCharCount(typeCode));
  }
}
