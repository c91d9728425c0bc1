// Formatting a value with "%s" as the format-into-string primitive does,
// for the types whose "%s" text is not a number: enums give their item
// text, Booleans "TRUE" or "FALSE".
#include <cstring>

#include "zr/data_size.h"
#include "zr/number_text.h"
#include "zr/value_text.h"

namespace {
// The item's Pascal string in an enum body {u16 count, items}, or null.
ConstPStr EnumItem(const TypeDesc *td, uInt32 index) {
  const int32 count = TDGetU16(td, 4);
  if (index >= uInt32(count)) return nullptr;
  const uInt8 *item = td + 6;
  for (uInt32 i = 0; i < index; ++i) item += 1 + item[0];
  return item;
}
}  // namespace

MgErr FormatValueText(const TypeDesc *td, const void *data, const char *format, LStrHandle *out) {
  if (!td || !data || !out || !format || std::strcmp(format, "%s") != 0) return kErrNotSupported;
  td = TDPSkipNames(td);
  const uInt8 code = TDCode(td);
  if (code == TypeCode::Boolean) {
    const char *text = *static_cast<const uInt8 *>(data) ? "TRUE" : "FALSE";
    return LStrFromPtr(out, int32(std::strlen(text)), text);
  }
  if (code < TypeCode::EB || code > TypeCode::EL) return kErrNotSupported;
  const uInt32 value = NumAsU32(code & 0x0F, data);
  if (ConstPStr item = EnumItem(td, value)) return LStrFromPtr(out, item[0], item + 1);
  char number[16];
  return LStrFromPtr(out, UIntToDecStr(value, number), number);
}
