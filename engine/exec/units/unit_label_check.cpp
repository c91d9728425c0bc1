// The text side of checking a unit label: the '?' marks of an earlier
// error are removed, the text is parsed, and a new error is marked with a
// '?' at its position.
#include <cstring>

#include "zr/units.h"

int32 UnitLabelCheckText(PStr label, UnitRecord *out) {
  uInt8 clean[256];
  int32 n = 0;
  for (int32 i = 1; i <= label[0]; ++i)
    if (label[i] != '?') clean[++n] = label[i];
  clean[0] = uInt8(n);
  const uInt8 *cursor = clean + 1;
  const int32 err = UnitParse(&cursor, clean + 1 + n, out, false, nullptr);
  if (err) {
    *out = UnitRecord{0, 0, {1, {{kUnitInvalidCode, 1}}}};
    if (n < 255) {
      const int32 at = int32(cursor - (clean + 1));
      std::memmove(clean + 2 + at, clean + 1 + at, size_t(n - at));
      clean[1 + at] = '?';
      clean[0] = uInt8(n + 1);
    }
  }
  std::memcpy(label, clean, size_t(clean[0]) + 1);
  return err;
}
