// Formatting a value with "%s" as the format-into-string primitive does,
// for the types whose "%s" text is not a number: enums give their item
// text, Booleans "TRUE" or "FALSE". The format engine writes the text.
#include <cstring>

#include "zr/format_string.h"
#include "zr/value_text.h"

MgErr FormatValueText(const TypeDesc *td, const void *data, const char *format, LStrHandle *out) {
  if (!td || !data || !out || !format || std::strcmp(format, "%s") != 0) return kErrNotSupported;
  const uInt8 code = TDCode(TDPSkipNames(td));
  if (code != TypeCode::Boolean && (code < TypeCode::EB || code > TypeCode::EL)) return kErrNotSupported;
  return FormatValue(0, nullptr, td, data, 2, reinterpret_cast<const uInt8 *>(format), out);
}
