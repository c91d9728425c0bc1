// The tokenizer: from an offset, delimiters are passed, then a token runs
// until a delimiter or an operator matches. An operator at the token's
// start is the token; without a delimiter array white space delimits.
#include <cstring>

#include "exec/patterns/patterns_internal.h"

#include "zr/strings.h"

namespace {

// Cuts one token per call out of a byte buffer. ScanStringForTokens first has the cache built for
// the two arrays, then asks a Scanner at successive positions whether a delimiter or an operator
// matches there. It hands the bytes between start and end to PutPiece and leaves in *offset where
// the next call goes on, or -1 when nothing is left. Scanner only borrows the bytes, the arrays
// and the cache, so all of them must outlive it.
class Scanner {
 public:
  Scanner(const uInt8 *bytes, int32 length, LStrArrayHandle delimiters, LStrArrayHandle operators,
          const TokenizerCache &cache)
      : s_(bytes), n_(length), delimiters_(delimiters), operators_(operators), cache_(cache) {
    useWhiteSpace_ = StringArrayCount(delimiters) == 0;
    // Bit 0 stands for an operator that is exactly "-", bit 1 for one that is exactly "+". With
    // "-" and "%d" as operators, "-5" gives "-" and then "5", since "%d" may not take that sign.
    for (int32 i = 0; i < StringArrayCount(operators); ++i) {
      const LStr *op = StringArrayAt(operators, i);
      if (op && LStrLen(op) == 1 && LStrBuf(op)[0] == '-') signOperators_ |= 1;
      if (op && LStrLen(op) == 1 && LStrBuf(op)[0] == '+') signOperators_ |= 2;
    }
  }

  // The length of the delimiter at p, 0 when none is there.
  int32 Delimiter(int32 p) const {
    if (p >= n_) return 0;
    if (useWhiteSpace_) return IsCWhiteSpace(s_[p]) ? 1 : 0;
    return LongestDelimiter(cache_, delimiters_, s_, n_, p).length;
  }
  TokenMatch Operator(int32 p) const { return LongestOperator(cache_, operators_, s_, n_, p, signOperators_); }

 private:
  const uInt8 *s_;
  int32 n_;
  LStrArrayHandle delimiters_, operators_;
  const TokenizerCache &cache_;
  bool useWhiteSpace_;
  int32 signOperators_ = 0;
};

}  // namespace

MgErr ScanStringForTokens(const uInt8 *bytes, int32 length, LStrArrayHandle delimiters, LStrArrayHandle operators,
                          int32 *offset, Bool32 allowEmpty, LStrHandle *token, int32 *index,
                          TokenizerCache *cache) {
  if (!bytes || length < 0) length = 0;
  TokenizerCache local = {};
  TokenizerCache *used = cache ? cache : &local;
  MgErr err = TokenizerCacheBuild(used, delimiters, operators);
  if (err) return err;
  const Scanner scanner(bytes, length, delimiters, operators, *used);
  // An offset outside 0 to length counts as the end and gives index -2, even when empty tokens are
  // allowed.
  const bool validOffset = *offset >= 0 && *offset <= length;
  int32 p = validOffset ? *offset : length;
  int32 start = p, end = p, next = -1;
  *index = -1;
  if (allowEmpty && p < length && scanner.Delimiter(p)) {
    // With ',' as delimiter, "a,,b" gives "a" and offset 2, here an empty token and offset 3, then
    // "b" and -1.
    next = p + scanner.Delimiter(p);  // an empty token before this delimiter
  } else {
    for (int32 d; !allowEmpty && (d = scanner.Delimiter(p)) > 0;) p += d;
    start = end = p;
    if (p >= length) {
      *index = allowEmpty && validOffset ? -1 : -2;
    } else if (const TokenMatch op = scanner.Operator(p); op.index >= 0) {
      *index = op.index;
      end = p + op.length;
      next = end < length ? end : -1;
    } else {
      while (end < length && !scanner.Delimiter(end) && scanner.Operator(end).index < 0) ++end;
      const int32 d = scanner.Delimiter(end);
      // When an operator ended the token d is 0, so the next call starts on that operator. A
      // delimiter ending the text leaves the offset at length, not -1, so that a last empty token
      // can still be given.
      next = end < length ? end + d : -1;
    }
  }
  *offset = next;
  err = PutPiece(PieceOutputFromArg(reinterpret_cast<uintptr_t>(token)), bytes + start, end - start);
  if (!cache) TokenizerCacheDispose(&local);
  return err;
}
