// Unit labels of floats with unit: {u16 term count, terms of {i16 base
// unit, i16 power}}.
#include "zr/printf.h"
#include "zr/strings.h"
#include "zr/value_text.h"

namespace {
const char *BaseUnitName(int16 base) {
  static const char *const kNames[] = {"s", "m", "kg", "A", "K", "mol"};
  return base >= 2 && base <= 7 ? kNames[base - 2] : "?";
}
}  // namespace

// For types without a unit the result is an empty string. Terms m to the power 1 and s to the
// power -2 give "m s^-2".
void UnitLabelText(const TypeDesc *td, PStr out) {
  out[0] = 0;
  td = TDPSkipNames(td);
  if (TDCode(td) < TypeCode::SGLUnit || TDCode(td) > TypeCode::CXTUnit) return;
  char text[256] = {};
  int32 length = 0;
  // Term i starts at byte 6 + 4 * i, so term 2 has its base at 14 and its power at 16. Stopping at
  // 200 leaves room in the buffer for one more term.
  for (int32 i = 0, n = TDGetU16(td, 4); i < n && length < 200; ++i) {
    const int16 base = TDGetI16(td, 6 + 4 * i), power = TDGetI16(td, 8 + 4 * i);
    if (power == 0) continue;
    if (length) text[length++] = ' ';
    length += power == 1 ? SPrintf(text + length, "%s", BaseUnitName(base))
                         : SPrintf(text + length, "%s^%ld", BaseUnitName(base), long(power));
  }
  BytesToPStr(text, size_t(length), out);
}
