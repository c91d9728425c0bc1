// Floating-point scanners at a text cursor.
#include "manager/numbers/number_text_internal.h"
#include "zr/number_text.h"
#include "zr/support.h"

// Scans a real number at the cursor, stores it in the type given by the low four bits of typeWord,
// and moves the cursor to where the scan stopped.
int32 ScanFloatSep(const uInt8 **cursor, int32 length, int32 typeWord, void *out, uInt8 separator) {
  numscan::TextSource src(*cursor, length);
  long double value;
  const bool found = numscan::ScanExtended(src, separator, (typeWord & ~0xFFFF) != 0, &value);
  // A type without a numeric class stores nothing, yet the cursor still moves.
  if (NumTypeClass(typeWord) != kNumClassNone) StoreExtendedAs(typeWord & 0xF, out, value, 0);
  *cursor = src.Position();
  return found;
}

int32 ScanFloat(const uInt8 **cursor, int32 length, Bool32 useDefaultSeparator, int32 typeWord, void *out) {
  return ScanFloatSep(cursor, length, typeWord, out, useDefaultSeparator ? DefaultDecimalSeparator() : '.');
}
