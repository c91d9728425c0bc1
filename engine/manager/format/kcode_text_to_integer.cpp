// Reading an integer in the radix of a display-format code.
#include <cstring>

#include "manager/format/format_internal.h"
#include "manager/numbers/number_text_internal.h"
#include "zr/debug.h"
#include "zr/numeric.h"

bool KCode::TextToInteger(const uInt8 *text, int32 length, int32 typeCode, void *out) const {
  const int32 type = typeCode & 0xF;
  if (type < kNumInt8 || type > kNumExtended) {
    DWarn("Cannot convert string to type %d.", int(typeCode));
    return false;
  }
  const int32 family = Family();
  numscan::IntForm form;
  switch (family) {
    case kKFamilySigned: form = numscan::IntForm::kDecimal; break;
    case kKFamilyUnsigned: form = numscan::IntForm::kUnsigned; break;
    case kKFamilyHex: form = numscan::IntForm::kHex; break;
    case kKFamilyOctal: form = numscan::IntForm::kOctal; break;
    case kKFamilyBinary: form = numscan::IntForm::kBinary; break;
    default:
      form = NumTypeClass(type) == kNumClassUnsigned ? numscan::IntForm::kUnsigned : numscan::IntForm::kDecimal;
  }
  // Floating types read a 64-bit integer, so that no value wraps at 32 bits.
  const bool floating = type >= kNumSingle;
  const int32 scanType = !floating ? type : family == kKFamilyUnsigned ? kNumUInt64 : kNumInt64;

  numscan::TextSource src(text, length);
  const int64 value = numscan::ScanInteger(src, form, scanType);
  const bool used = src.Position() != text;
  numscan::SkipSpaces(src);
  const bool whole = used && src.Peek() == -1;

  if (floating) {
    ConvertNum(scanType, &value, type, out);
  } else {
    memcpy(out, &value, size_t(NumTypeSize(type)));  // the low bytes: this target is little-endian
  }
  return whole;
}
