// Wildcard matching of file names. A pattern without a dot matches names
// with any extension ("*" acts as "*.*") and a name without a dot is
// matched as if it ended in one, so "*.*" also finds names without a dot.
#include <cstring>

#include "zr/files.h"
#include "zr/strings.h"

namespace {
constexpr int32 kMaxText = 253;
constexpr uInt8 kEscape = '`';

int32 WithDot(const uInt8 *text, int32 length, const char *suffix, uInt8 *out) {
  std::memcpy(out, text, size_t(length));
  if (std::memchr(text, '.', size_t(length))) return length;
  const int32 n = int32(std::strlen(suffix));
  std::memcpy(out + length, suffix, size_t(n));
  return length + n;
}
}  // namespace

Bool32 FStrFitsPat(const uInt8 *pattern, const uInt8 *name, int32 patternLength, int32 nameLength) {
  // Texts longer than the work buffers allow are refused rather than cut.
  if (!pattern || !name || patternLength < 0 || nameLength < 0 || patternLength > kMaxText || nameLength > kMaxText)
    return 0;
  uInt8 p[256], n[256];
  const int32 pl = WithDot(pattern, patternLength, ".*", p);
  const int32 nl = WithDot(name, nameLength, ".", n);
  return StrSearchCmp(p, n, pl, nl, nullptr, kEscape, 0) ? 1 : 0;
}

Bool32 FFindMatchCh(const uInt8 *text, int32 *position, int32 length) {
  if (!text || !position) return 0;
  return StrFindWildcard(text, position, length, kEscape);
}
