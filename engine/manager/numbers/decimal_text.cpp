// The extent of a number at the start of a text, and a whole text as a
// decimal record.
#include "manager/numbers/number_text_internal.h"
#include "zr/number_text.h"

const uInt8 *NumberExtent(const uInt8 *text, int32 length, uInt8 separator) {
  numscan::TextSource src(text, length);
  (void)numscan::ParseDecimal(src, separator, nullptr);  // only the extent is wanted
  return src.Position();
}

int32 TextToDecRecord(const uInt8 *text, int32 length, PackedDecimal *record, uInt8 separator) {
  numscan::TextSource src(text, length);
  PackedDecimal r;
  if (!numscan::ParseDecimal(src, separator, &r) || src.Peek() != -1) return 0;
  *record = r;
  return 1;
}
