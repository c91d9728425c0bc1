// Converting between C strings, Pascal strings and long strings. Each
// returns the resulting length; Pascal results are cut at 255 bytes.
#include <cstring>

#include "zr/strings.h"

// Moves text between the three layouts in buffers the caller supplies. Only Pascal results are
// bounded, so other destinations must hold the whole text plus a NUL or the 4-byte count.
int32 PToCStr(ConstPStr p, char *c) {
  int32 length = p[0];
  memmove(c, p + 1, size_t(length));
  c[length] = 0;
  return length;
}

int32 BytesToPStr(const void *bytes, size_t length, PStr p) {
  const int32 n = int32(length < 255 ? length : 255);
  if (n) memmove(p + 1, bytes, size_t(n));
  p[0] = uInt8(n);
  return n;
}

// strnlen stops at 255, so a longer text is not scanned to its end.
int32 CToPStr(const char *c, PStr p) { return BytesToPStr(c, strnlen(c, 255), p); }

int32 LToPStr(const LStr *l, PStr p) {
  // A null string or negative count gives an empty result.
  return l ? BytesToPStr(LStrBuf(l), size_t(Max(LStrLen(l), 0)), p) : BytesToPStr(nullptr, 0, p);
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
