// Comparing NUL-terminated strings and byte blocks. Where one string ends
// before the other the result does not depend on case: the ended side is
// smaller (minus the other's byte), the longer side larger (1).
#include "zr/strings.h"

namespace {
inline int32 UByte(const char *s, int32 i) { return uInt8(s[i]); }
inline int32 SByte(const char *s, int32 i) { return int8(s[i]); }
}  // namespace

int32 StrCmp(const char *a, const char *b) {
  for (int32 i = 0;; ++i) {
    int32 ca = UByte(a, i), cb = UByte(b, i);
    if (ca == 0) return -cb;
    if (cb == 0) return 1;
    if (ca != cb) return ca - cb;
  }
}

Bool32 StrEqual(const char *a, const char *b) { return StrCmp(a, b) == 0; }

int32 StrNCmp(const char *a, const char *b, int32 n) {
  for (int32 i = 0; i < n; ++i) {
    int32 ca = UByte(a, i), cb = UByte(b, i);
    if (ca == 0) return -cb;
    if (cb == 0) return 1;
    if (ca != cb) return ca - cb;
  }
  return 0;
}

Bool32 StrNEqual(const char *a, const char *b, int32 n) { return StrNCmp(a, b, n) == 0; }

// Bytes are taken as signed values, so bytes above 0x7F reach ToLower as
// negative numbers and stay as they are.
int32 StrCaseCmp(const char *a, const char *b) {
  for (int32 i = 0;; ++i) {
    int32 ca = SByte(a, i), cb = SByte(b, i);
    if (ca != cb) {
      int32 la = ToLower(ca), lb = ToLower(cb);
      if (la != lb) return la - lb;
    }
    if (ca == 0) return 0;
  }
}

int32 StrNCaseCmp2(const char *a, const char *b, int32 n) {
  for (int32 i = 0; i < n; ++i) {
    int32 ca = SByte(a, i), cb = SByte(b, i);
    if (ca != cb) {
      int32 la = ToLower(ca), lb = ToLower(cb);
      if (la != lb) return la - lb;
    }
    if (ca == 0) return 0;
  }
  return 0;
}

int32 StrNCaseCmp(const char *a, const char *b, int32 n) {
  for (int32 i = 0; i < n; ++i) {
    int32 ca = UByte(a, i), cb = UByte(b, i);
    if (ca == 0 || cb == 0) return ca ? 1 : -cb;
    if (ca != cb) {
      int32 difference = ToLower(ca) - ToLower(cb);
      if (difference) return difference;
    }
  }
  return 0;
}

Bool32 StrNCaseEqual(const char *a, const char *b, int32 n) { return StrNCaseCmp(a, b, n) == 0; }

int32 BlockCmp(const void *a, const void *b, int32 n) {
  const uInt8 *pa = static_cast<const uInt8 *>(a), *pb = static_cast<const uInt8 *>(b);
  for (int32 i = 0; i < n; ++i)
    if (pa[i] != pb[i]) return pa[i] - pb[i];
  return 0;
}
