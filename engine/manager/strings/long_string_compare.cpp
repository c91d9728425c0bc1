// Comparing long strings: unsigned bytes over the shorter count, then the
// counts. NULL is the empty string, but NULL against a non-empty string
// decides at once that the NULL side is smaller.
#include "zr/strings.h"

int32 LStrBufCmp(const uInt8 *a, int32 countA, const uInt8 *b, int32 countB) {
  int32 n = Min(countA, countB);
  for (int32 i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] - b[i];
  return countA - countB;
}

int32 LStrBufCaseCmp(const uInt8 *a, int32 countA, const uInt8 *b, int32 countB) {
  int32 n = Min(countA, countB);
  for (int32 i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    int32 difference = ToLower(a[i]) - ToLower(b[i]);
    if (difference) return difference;
  }
  return countA - countB;
}

namespace {
// The result the NULL rules decide, or false when both strings are there.
bool NullRule(const LStr *a, const LStr *b, int32 *result) {
  if (a == b) return *result = 0, true;
  if (!a) return *result = LStrLen(b) == 0 ? 0 : -1, true;
  if (!b) return *result = LStrLen(a) == 0 ? 0 : 1, true;
  return false;
}

int32 HandleCount(LStrHandle h) { return h && *h ? LStrLen(*h) : 0; }
}  // namespace

int32 LStrCmp(const LStr *a, const LStr *b) {
  int32 result;
  if (NullRule(a, b, &result)) return result;
  return LStrBufCmp(LStrBuf(a), LStrLen(a), LStrBuf(b), LStrLen(b));
}

int32 LStrCaseCmp(const LStr *a, const LStr *b) {
  int32 result;
  if (NullRule(a, b, &result)) return result;
  return LStrBufCaseCmp(LStrBuf(a), LStrLen(a), LStrBuf(b), LStrLen(b));
}

Bool32 LStrEqual(const LStr *a, const LStr *b) {
  int32 result;
  if (NullRule(a, b, &result)) return result == 0;
  return LStrLen(a) == LStrLen(b) && LStrCmp(a, b) == 0;
}

int32 LStrHandleCmp(LStrHandle a, LStrHandle b) {
  int32 countA = HandleCount(a), countB = HandleCount(b);
  if (countA == 0 || countB == 0) return countA - countB;
  return LStrCmp(*a, *b);
}

int32 LStrHandleCaseCmp(LStrHandle a, LStrHandle b) {
  int32 countA = HandleCount(a), countB = HandleCount(b);
  if (countA == 0 || countB == 0) return countA - countB;
  return LStrCaseCmp(*a, *b);
}

Bool32 LStrHandleEqual(LStrHandle a, LStrHandle b) {
  return HandleCount(a) == HandleCount(b) && LStrHandleCmp(a, b) == 0;
}
