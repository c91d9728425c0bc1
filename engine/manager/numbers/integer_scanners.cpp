// Integer scanners at a text cursor: decimal with and without a sign,
// hexadecimal, octal and base 2.
#include "manager/numbers/number_text_internal.h"
#include "zr/number_text.h"

namespace {

// The public scanners differ only in the form they pass to this helper, which runs the shared
// integer scan over at most length bytes, writes the stop position back to the caller's cursor and
// returns the value. The type code goes through to the scan unchanged.
int64 Scan(const uInt8 **cursor, int32 length, int32 typeCode, numscan::IntForm form) {
  numscan::TextSource src(*cursor, length);
  const int64 value = numscan::ScanInteger(src, form, typeCode);
  *cursor = src.Position();
  return value;
}

}  // namespace

int64 DecStrToNum(const uInt8 **cursor, int32 length, int32 typeCode) {
  return Scan(cursor, length, typeCode, numscan::IntForm::kDecimal);
}

// Takes no sign, unlike DecStrToNum, which uses the signed decimal form.
int64 ScanUnsigned(const uInt8 **cursor, int32 length, int32 typeCode) {
  return Scan(cursor, length, typeCode, numscan::IntForm::kUnsigned);
}

int64 ScanHex(const uInt8 **cursor, int32 length, int32 typeCode) {
  return Scan(cursor, length, typeCode, numscan::IntForm::kHex);
}

int64 ScanOct(const uInt8 **cursor, int32 length, int32 typeCode) {
  return Scan(cursor, length, typeCode, numscan::IntForm::kOctal);
}

int64 ScanBin(const uInt8 **cursor, int32 length, int32 typeCode) {
  return Scan(cursor, length, typeCode, numscan::IntForm::kBinary);
}
