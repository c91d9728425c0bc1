// The tokenizer cache: delimiter indexes sorted by text, operator indexes
// with the operators that hold '%' first and then by text, and a table of
// 512 words giving, for each first byte, 1 + the sorted position of the
// first operator (words 0-255) and delimiter (words 256-511) that begins
// with it. Lookups start at that position and walk while the first byte
// still matches; operators with '%' are always tried.
#include <algorithm>
#include <cstring>
#include <vector>

#include "exec/patterns/patterns_internal.h"

#include "zr/memory.h"
#include "zr/strings.h"

namespace {

constexpr int32 kTableWords = 512;

bool HoldsPercent(const LStr *s) { return s && std::memchr(LStrBuf(s), '%', size_t(LStrLen(s))) != nullptr; }

int32 CompareTexts(const LStr *a, const LStr *b) {
  return LStrBufCmp(a ? LStrBuf(a) : nullptr, a ? LStrLen(a) : 0, b ? LStrBuf(b) : nullptr, b ? LStrLen(b) : 0);
}

// The array's indexes in order, as a DS handle of int32.
UHandle SortedIndexes(LStrArrayHandle array, bool percentFirst) {
  const int32 count = StringArrayCount(array);
  std::vector<int32> order(static_cast<size_t>(count));
  for (int32 i = 0; i < count; ++i) order[size_t(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&](int32 a, int32 b) {
    const LStr *sa = StringArrayAt(array, a), *sb = StringArrayAt(array, b);
    if (percentFirst && HoldsPercent(sa) != HoldsPercent(sb)) return HoldsPercent(sa);
    return CompareTexts(sa, sb) < 0;
  });
  UHandle h = DSNewHandle(sizeof(int32) * size_t(count) + 1);
  if (h && count) std::memcpy(*h, order.data(), sizeof(int32) * size_t(count));
  return h;
}

const int32 *Words(UHandle h) { return reinterpret_cast<const int32 *>(*h); }

// Fills one half of the first-byte table from a sorted index list.
void FillFirstBytes(int32 *table, LStrArrayHandle array, const int32 *order, int32 from) {
  for (int32 position = StringArrayCount(array) - 1; position >= from; --position) {
    const LStr *s = StringArrayAt(array, order[position]);
    if (s && LStrLen(s) > 0) table[LStrBuf(s)[0]] = position + 1;
  }
}

bool TextAt(const LStr *s, const uInt8 *bytes, int32 length, int32 p) {
  return s && LStrLen(s) > 0 && LStrLen(s) <= length - p && std::memcmp(LStrBuf(s), bytes + p, size_t(LStrLen(s))) == 0;
}

}  // namespace

int32 StringArrayCount(LStrArrayHandle array) { return array && *array && (*array)->count > 0 ? (*array)->count : 0; }

const LStr *StringArrayAt(LStrArrayHandle array, int32 index) {
  const LStrHandle h = (*array)->element[index];
  return h ? *h : nullptr;
}

void TokenizerCacheDispose(TokenizerCache *cache) {
  if (cache->delimiterOrder) DSDisposeHandle(cache->delimiterOrder);
  if (cache->operatorOrder) DSDisposeHandle(cache->operatorOrder);
  if (cache->firstByteTable) DSDisposeHandle(cache->firstByteTable);
  *cache = {};
}

MgErr TokenizerCacheBuild(TokenizerCache *cache, LStrArrayHandle delimiters, LStrArrayHandle operators) {
  // A cache is trusted to belong to these arrays, but one built for arrays
  // of other sizes would index past them: it is built again.
  if (cache->delimiterOrder && cache->operatorOrder && cache->firstByteTable &&
      DSGetHandleSize(cache->delimiterOrder) / 4 == StringArrayCount(delimiters) &&
      DSGetHandleSize(cache->operatorOrder) / 4 == StringArrayCount(operators) &&
      DSGetHandleSize(cache->firstByteTable) == 4 + 4 * kTableWords)
    return kErrNone;
  TokenizerCacheDispose(cache);
  cache->delimiterOrder = SortedIndexes(delimiters, false);
  cache->operatorOrder = SortedIndexes(operators, true);
  cache->firstByteTable = DSNewHClr(4 + sizeof(int32) * kTableWords);
  if (!cache->delimiterOrder || !cache->operatorOrder || !cache->firstByteTable) {
    TokenizerCacheDispose(cache);
    return kErrMemFull;
  }
  int32 percent = 0;
  while (percent < StringArrayCount(operators) &&
         HoldsPercent(StringArrayAt(operators, Words(cache->operatorOrder)[percent])))
    ++percent;
  cache->percentOperators = percent;
  int32 *table = reinterpret_cast<int32 *>(*cache->firstByteTable);
  table[0] = kTableWords;
  FillFirstBytes(table + 1, operators, Words(cache->operatorOrder), percent);
  FillFirstBytes(table + 1 + 256, delimiters, Words(cache->delimiterOrder), 0);
  return kErrNone;
}

TokenMatch LongestDelimiter(const TokenizerCache &cache, LStrArrayHandle delimiters, const uInt8 *bytes,
                            int32 length, int32 p) {
  TokenMatch best = {-1, 0};
  if (p >= length) return best;
  const int32 *order = Words(cache.delimiterOrder);
  const int32 first = reinterpret_cast<const int32 *>(*cache.firstByteTable)[1 + 256 + bytes[p]];
  for (int32 position = first - 1; first && position < StringArrayCount(delimiters); ++position) {
    const LStr *s = StringArrayAt(delimiters, order[position]);
    if (!s || LStrLen(s) == 0 || LStrBuf(s)[0] != bytes[p]) break;
    if (LStrLen(s) > best.length && TextAt(s, bytes, length, p)) best = {order[position], LStrLen(s)};
  }
  return best;
}

TokenMatch LongestOperator(const TokenizerCache &cache, LStrArrayHandle operators, const uInt8 *bytes,
                           int32 length, int32 p, int32 signOperators) {
  TokenMatch best = {-1, 0};
  if (p >= length) return best;
  const int32 *order = Words(cache.operatorOrder);
  for (int32 position = 0; position < cache.percentOperators; ++position) {
    const int32 matched = MatchOperatorText(StringArrayAt(operators, order[position]), bytes, length, p, signOperators);
    if (matched > best.length) best = {order[position], matched};
  }
  const int32 first = reinterpret_cast<const int32 *>(*cache.firstByteTable)[1 + bytes[p]];
  for (int32 position = first - 1; first && position < StringArrayCount(operators); ++position) {
    const LStr *s = StringArrayAt(operators, order[position]);
    if (!s || LStrLen(s) == 0 || LStrBuf(s)[0] != bytes[p]) break;
    if (LStrLen(s) > best.length && TextAt(s, bytes, length, p)) best = {order[position], LStrLen(s)};
  }
  return best;
}
