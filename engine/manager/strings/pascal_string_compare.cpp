// Comparing Pascal strings: unsigned bytes over the shorter length, then
// the lengths.
#include "zr/strings.h"

// Passes the text after each length byte to a buffer comparison, with identical pointers giving 0
// at once. The equality tests check lengths first, and the PP forms take pointers to string
// pointers, as sorting an array requires.
int32 PStrCmp(ConstPStr a, ConstPStr b) {
  if (a == b) return 0;
  return LStrBufCmp(a + 1, a[0], b + 1, b[0]);
}

Bool32 PStrEqual(ConstPStr a, ConstPStr b) { return a[0] == b[0] && PStrCmp(a, b) == 0; }

int32 PStrCaseCmp(ConstPStr a, ConstPStr b) {
  if (a == b) return 0;
  return LStrBufCaseCmp(a + 1, a[0], b + 1, b[0]);
}

Bool32 PStrCaseEqual(ConstPStr a, ConstPStr b) { return a[0] == b[0] && PStrCaseCmp(a, b) == 0; }

int32 PPStrCmp(const void *a, const void *b) {
  return PStrCmp(*static_cast<const ConstPStr *>(a), *static_cast<const ConstPStr *>(b));
}

int32 PPStrCaseCmp(const void *a, const void *b) {
  return PStrCaseCmp(*static_cast<const ConstPStr *>(a), *static_cast<const ConstPStr *>(b));
}
