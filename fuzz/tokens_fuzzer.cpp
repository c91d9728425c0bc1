// Fuzzes the tokenizer: the input chooses the flags, the delimiter and
// operator arrays (operators may hold conversions such as "%d" or "%s")
// and the text, and the text is scanned token by token from offset 0 to
// its end, once with a cache kept across the calls and once without.
// Every call must agree with a plain reading of the rules that tries each
// delimiter and operator at each position (no sorted lists, no first-byte
// table): the same token, the same kind of index and the same next offset,
// and the scan must move on at every call.
//
// Input: a flags byte (bit 0 allow empty tokens, bit 1 no delimiter
// array), a byte giving the number of delimiters (low nibble, mod 5) and
// operators (high nibble, mod 6), then each string as a length byte (mod 8)
// and its bytes, then the text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "exec/patterns/patterns_internal.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "zr/memory.h"
#include "zr/patterns.h"
#include "zr/strings.h"

namespace {

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

// A DS array of long strings; an empty text gives a null element, as a
// caller's array may hold.
LStrArrayHandle MakeArray(const std::vector<std::string> &texts) {
  auto array = reinterpret_cast<LStrArrayHandle>(DSNewHClr(4 + 4 * texts.size()));
  if (!array) return nullptr;
  (*array)->count = int32(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    LStrHandle s = nullptr;
    if (!texts[i].empty() && LStrFromPtr(&s, int32(texts[i].size()), texts[i].data()) != kErrNone)
      CheckFailed("no memory for an array element", texts[i]);
    (*array)->element[i] = s;
  }
  return array;
}

void DisposeArray(LStrArrayHandle array) {
  if (!array) return;
  for (int32 i = 0; i < (*array)->count; ++i)
    if ((*array)->element[i]) DSDisposeHandle(reinterpret_cast<UHandle>((*array)->element[i]));
  DSDisposeHandle(reinterpret_cast<UHandle>(array));
}

// The tokenizer's rules, read plainly: every delimiter and operator is
// tried at every position.
class PlainTokens {
 public:
  PlainTokens(const std::string &text, const std::vector<std::string> *delimiters, LStrArrayHandle operators)
      : text_(text), delimiters_(delimiters), operators_(operators) {
    for (int32 i = 0; i < Operators(); ++i) {
      const LStr *op = StringArrayAt(operators_, i);
      if (op && LStrLen(op) == 1 && LStrBuf(op)[0] == '-') signs_ |= 1;
      if (op && LStrLen(op) == 1 && LStrBuf(op)[0] == '+') signs_ |= 2;
    }
  }
  int32 Length() const { return int32(text_.size()); }

  int32 Delimiter(int32 p) const {
    if (p >= Length()) return 0;
    // An array of empty strings is still an array: nothing delimits.
    const bool any = delimiters_ && !delimiters_->empty();
    int32 longest = 0;
    if (any)
      for (const std::string &d : *delimiters_) {
        if (!d.empty() && int32(d.size()) > longest && text_.compare(size_t(p), d.size(), d) == 0) longest = int32(d.size());
      }
    if (!any) return text_[size_t(p)] == ' ' || (text_[size_t(p)] >= '\t' && text_[size_t(p)] <= '\r') ? 1 : 0;
    return longest;
  }
  // The longest operator match at p, 0 for none.
  int32 Operator(int32 p) const {
    int32 longest = 0;
    for (int32 i = 0; i < Operators() && p < Length(); ++i) {
      const int32 n = MatchOperatorText(StringArrayAt(operators_, i), Bytes(), Length(), p, signs_);
      if (n > longest) longest = n;
    }
    return longest;
  }
  int32 Matches(int32 index, int32 p) const {
    return MatchOperatorText(StringArrayAt(operators_, index), Bytes(), Length(), p, signs_);
  }
  const uInt8 *Bytes() const { return reinterpret_cast<const uInt8 *>(text_.data()); }
  int32 Operators() const { return operators_ ? (*operators_)->count : 0; }

 private:
  const std::string &text_;
  const std::vector<std::string> *delimiters_;
  LStrArrayHandle operators_;
  int32 signs_ = 0;
};

// Checks one call's answer against the plain reading: what the token,
// index kind and next offset must be for a scan from offset.
void CheckCall(const PlainTokens &plain, int32 offset, bool allowEmpty, const std::string &token, int32 index,
               int32 next) {
  const int32 n = plain.Length();
  const bool valid = offset >= 0 && offset <= n;
  int32 p = valid ? offset : n;
  std::string want;
  int32 wantNext = -1;
  bool wantOperator = false;
  if (allowEmpty && p < n && plain.Delimiter(p)) {
    wantNext = p + plain.Delimiter(p);
    if (index != -1) CheckFailed("an empty token before a delimiter has an index", std::to_string(index));
  } else {
    for (int32 d; !allowEmpty && (d = plain.Delimiter(p)) > 0;) p += d;
    if (p >= n) {
      if (index != (allowEmpty && valid ? -1 : -2)) CheckFailed("wrong index at the end", std::to_string(index));
    } else if (const int32 op = plain.Operator(p); op > 0) {
      wantOperator = true;
      want.assign(reinterpret_cast<const char *>(plain.Bytes() + p), size_t(op));
      wantNext = p + op < n ? p + op : -1;
      if (index < 0 || index >= plain.Operators() || plain.Matches(index, p) != op)
        CheckFailed("the operator named does not make the longest match", std::to_string(index));
    } else {
      int32 end = p;
      while (end < n && !plain.Delimiter(end) && plain.Operator(end) == 0) ++end;
      want.assign(reinterpret_cast<const char *>(plain.Bytes() + p), size_t(end - p));
      wantNext = end < n ? end + plain.Delimiter(end) : -1;
    }
  }
  if (!wantOperator && index >= 0) CheckFailed("a plain token has an operator index", std::to_string(index));
  if (token != want) CheckFailed("wrong token", token + " instead of " + want);
  if (next != wantNext) CheckFailed("wrong next offset", std::to_string(next) + " instead of " + std::to_string(wantNext));
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 2 || size > 4096) return;
  const bool allowEmpty = bytes[0] & 1, noDelimiters = bytes[0] & 2;
  const int32 delimiterCount = (bytes[1] & 15) % 5, operatorCount = (bytes[1] >> 4) % 6;
  size_t at = 2;
  auto take = [&]() {
    if (at >= size) return std::string();
    const size_t length = std::min<size_t>(bytes[at] % 8, size - at - 1);
    std::string s(reinterpret_cast<const char *>(bytes + at + 1), length);
    at += 1 + length;
    return s;
  };
  std::vector<std::string> delimiters, operators;
  for (int32 i = 0; i < delimiterCount; ++i) delimiters.push_back(take());
  for (int32 i = 0; i < operatorCount; ++i) operators.push_back(take());
  const std::string text(reinterpret_cast<const char *>(bytes + std::min(at, size)), size - std::min(at, size));

  LStrArrayHandle delimiterArray = noDelimiters ? nullptr : MakeArray(delimiters);
  LStrArrayHandle operatorArray = MakeArray(operators);
  const PlainTokens plain(text, noDelimiters ? nullptr : &delimiters, operatorArray);
  TokenizerCache cache = {};
  LStrHandle kept = nullptr, fresh = nullptr;
  int32 offset = 0;
  for (int32 calls = 0; offset >= 0; ++calls) {
    if (calls > int32(text.size()) + 1) CheckFailed("the scan does not move on", text);
    int32 cachedOffset = offset, freshOffset = offset, cachedIndex = 0, freshIndex = 0;
    // The text sits in a block of its own size, so that the sanitizer sees
    // any read past it.
    std::vector<uInt8> copy(text.begin(), text.end());
    if (ScanStringForTokens(copy.data(), int32(copy.size()), delimiterArray, operatorArray, &cachedOffset,
                            allowEmpty, &kept, &cachedIndex, &cache) != kErrNone ||
        ScanStringForTokens(copy.data(), int32(copy.size()), delimiterArray, operatorArray, &freshOffset,
                            allowEmpty, &fresh, &freshIndex, nullptr) != kErrNone)
      CheckFailed("the tokenizer ran out of memory", text);
    const std::string token = kept ? std::string(reinterpret_cast<const char *>(LStrBuf(*kept)), size_t(LStrLen(*kept)))
                                   : std::string();
    const std::string again = fresh ? std::string(reinterpret_cast<const char *>(LStrBuf(*fresh)), size_t(LStrLen(*fresh)))
                                    : std::string();
    if (token != again || cachedIndex != freshIndex || cachedOffset != freshOffset)
      CheckFailed("a kept cache and none disagree", text);
    CheckCall(plain, offset, allowEmpty, token, cachedIndex, cachedOffset);
    if (cachedOffset >= 0 && cachedOffset <= offset) CheckFailed("the offset did not advance", text);
    offset = cachedOffset;
  }
  TokenizerCacheDispose(&cache);
  if (kept) DSDisposeHandle(reinterpret_cast<UHandle>(kept));
  if (fresh) DSDisposeHandle(reinterpret_cast<UHandle>(fresh));
  DisposeArray(delimiterArray);
  DisposeArray(operatorArray);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
