// Pascal strings: a length byte and at most 255 bytes. Copying, appending,
// duplicating, searching and tidying.
#include <cstring>

#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/strings.h"

// Edits and searches strings in the caller's buffers; only duplication allocates, giving a block
// from DSNewPtr. A plain copy moves the length byte with the text, while appending and bounded
// copying set it from what fitted.
PStr PStrCpy(PStr dst, ConstPStr src) {
  memmove(dst, src, size_t(src[0]) + 1);
  return dst;
}

int32 PStrCat(PStr dst, ConstPStr src) {
  int32 length = dst[0];
  // Excess is dropped silently: appending 10 bytes to 250 adds 5.
  int32 added = Min(src[0], 255 - length);
  memmove(dst + 1 + length, src + 1, size_t(added));
  dst[0] = uInt8(length + added);
  return dst[0];
}

PStr PStrNCpy(PStr dst, ConstPStr src, int32 n) {
  if (n < 1) return dst;
  // n includes the length byte, so n = 4 keeps at most 3 characters.
  int32 copied = Min(src[0] + 1, n);
  memmove(dst, src, size_t(copied));
  dst[0] = uInt8(copied - 1);
  return dst;
}

PStr PStrDup(ConstPStr s) {
  int32 size = s[0] + 1;
  PStr copy = DSNewPtr(size_t(size));
  if (!copy) {
    DPrintf("PStrDup FAILED:%p, size %ld, %lx", static_cast<const void *>(s), long(size), 0ul);
    return nullptr;
  }
  memcpy(copy, s, size_t(size));
  return copy;
}

// Returns the zero-based position after the match, not its start: "bc" in "abcd" from 0 gives 3.
// An empty pattern matches at start.
int32 PStrCaseFind(ConstPStr text, int32 start, ConstPStr pattern) {
  int32 textLength = text[0], patternLength = pattern[0];
  if (start < 0) return -1;
  for (int32 from = start; from + patternLength <= textLength; ++from) {
    int32 i = 0;
    while (i < patternLength && ToUpper(text[1 + from + i]) == ToUpper(pattern[1 + i])) ++i;
    if (i == patternLength) return from + patternLength;
  }
  return -1;
}

Bool32 PStrEndsWith(ConstPStr s, const char *lowerCaseSuffix) {
  int32 length = s[0], suffixLength = StrLen(lowerCaseSuffix);
  if (suffixLength > length) return false;
  const uInt8 *tail = s + 1 + length - suffixLength;
  for (int32 i = 0; i < suffixLength; ++i)
    if (ToLower(tail[i]) != uInt8(lowerCaseSuffix[i])) return false;
  return true;
}

void CollapseWhiteSpace(PStr s) {
  int32 length = s[0], out = 0;
  for (int32 i = 0; i < length; ++i) {
    uInt8 c = s[1 + i];
    // CR LF becomes one space. out never passes i, so rewriting in place overwrites no unread
    // byte.
    if (c == '\r' && i + 1 < length && s[2 + i] == '\n') ++i;
    s[1 + out++] = (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
  }
  s[0] = uInt8(out);
}
