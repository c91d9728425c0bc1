// Case conversion of byte buffers and long strings in the engine's code
// page; a double-byte character is converted as one character.
#include "platform/locale/codepage.h"
#include "zr/strings.h"

void UpperCaseBuf(UPtr bytes, int32 length) {
  if (length > 0) platform::CodePageUpperBuf(bytes, size_t(length));
}

void LowerCaseBuf(UPtr bytes, int32 length) {
  if (length > 0) platform::CodePageLowerBuf(bytes, size_t(length));
}

void UpperCaseLStr(LStrHandle h) {
  if (h && *h) UpperCaseBuf(LStrBuf(*h), LStrLen(*h));
}

void LowerCaseLStr(LStrHandle h) {
  if (h && *h) LowerCaseBuf(LStrBuf(*h), LStrLen(*h));
}
