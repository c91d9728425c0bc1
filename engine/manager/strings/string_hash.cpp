// Hashing Pascal strings with the ELF hash, so equal names (or names equal
// but for case, with the upper-case flag) land in the same bucket.
#include <cstring>

#include "zr/strings.h"

uInt32 PStrHash(ConstPStr s, Bool32 upperCase) {
  if (!s || s[0] == 0) return 0;
  uInt8 copy[256];
  int32 length = s[0];
  memcpy(copy, s + 1, size_t(length));
  if (upperCase) UpperCaseBuf(copy, length);
  uInt32 h = 0;
  for (int32 i = 0; i < length; ++i) {
    h = (h << 4) + copy[i];
    if (uInt32 top = h & 0xF0000000u) h = (h ^ (top >> 24)) & 0x0FFFFFFFu;
  }
  return h;
}
