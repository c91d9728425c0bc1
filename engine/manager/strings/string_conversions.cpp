// Converting between C strings, Pascal strings and long strings. Each
// returns the resulting length; Pascal results are cut at 255 bytes.
#include <cstring>

#include "zr/strings.h"

int32 PToCStr(ConstPStr p, char *c) {
  int32 length = p[0];
  memmove(c, p + 1, size_t(length));
  c[length] = 0;
  return length;
}

int32 CToPStr(const char *c, PStr p) {
  int32 length = 0;
  while (length < 255 && c[length]) ++length;
  memmove(p + 1, c, size_t(length));
  p[0] = uInt8(length);
  return length;
}

int32 LToPStr(const LStr *l, PStr p) {
  int32 length = l ? Pin(LStrLen(l), 0, 255) : 0;
  if (length) memmove(p + 1, LStrBuf(l), size_t(length));
  p[0] = uInt8(length);
  return length;
}

int32 PToLStr(ConstPStr p, LStrPtr l) {
  int32 length = p[0];
  memmove(LStrBuf(l), p + 1, size_t(length));
  l->cnt = length;
  return length;
}

int32 LToCStr(const LStr *l, char *c) {
  int32 length = l ? Max(LStrLen(l), 0) : 0;
  if (length) memmove(c, LStrBuf(l), size_t(length));
  c[length] = 0;
  return length;
}

int32 CToLStr(const char *c, LStrPtr l) {
  int32 length = c ? StrLen(c) : 0;
  if (length) memmove(LStrBuf(l), c, size_t(length));
  l->cnt = length;
  return length;
}
