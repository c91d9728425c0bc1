// Copying and measuring NUL-terminated strings.
#include "zr/strings.h"

// Measures, copies and joins NUL-terminated strings in buffers the caller must size; only StrNCpy
// takes a limit.
int32 StrLen(const char *s) {
  const char *p = s;
  while (*p) ++p;
  return int32(p - s);
}

char *StrCpy(char *dst, const char *src) {
  char *d = dst;
  while ((*d++ = *src++) != 0) {
  }
  return dst;
}

int32 StrCat(char *dst, const char *src) {
  int32 length = StrLen(dst);
  StrCpy(dst + length, src);
  return length + StrLen(src);
}

char *StrNCpy(char *dst, const char *src, int32 n) {
  int32 i = 0;
  for (; i < n; ++i) {
    dst[i] = src[i];
    if (src[i] == 0) break;
  }
  // A source of n or more bytes leaves no NUL: "abc" with n 3 stores just three letters.
  for (; i < n; ++i) dst[i] = 0;
  return dst;
}
