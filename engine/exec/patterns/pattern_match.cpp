// Matching a compiled pattern. The compiled bytes come from the caller and
// are decoded once, with every length checked against the string that
// holds them; bytes that are no item make a pattern that matches nothing.
//
// At a start position the items are matched left to right; a repeated
// item first takes as many bytes as it can and gives them back one at a
// time, so the first complete match found is the one the greedy order
// defines. Whether the items from i on match at position p does not depend
// on where the match began, so every (item, position) pair that failed is
// remembered and never tried again: a pattern of many 'a*' items then
// costs items x positions steps instead of growing exponentially.
#include <unordered_set>
#include <vector>

#include "exec/patterns/patterns_internal.h"

#include "zr/memory.h"

namespace {

struct Item {
  uInt8 op;      // kOpEnd, kOpEndAnchor, kOpLiteral, kOpAny or kOpClass
  uInt8 repeat;  // 0 or a kRepeat* bit
  uInt8 byte;    // of a literal
  int32 set;     // index of a class's set
};

struct Pattern {
  bool anchored = false;
  std::vector<Item> items;  // ends with kOpEnd
  std::vector<ByteSet> sets;
};

bool RepeatOf(uInt8 offset, uInt8 *repeat) {
  if (offset != 0 && offset != kRepeatZeroOrMore && offset != kRepeatOneOrMore && offset != kRepeatOptional)
    return false;
  *repeat = offset;
  return true;
}

// false for bytes that are no pattern.
bool Decode(const uInt8 *code, int32 length, Pattern *pattern) {
  int32 i = 0;
  if (length > 0 && code[0] == kOpStartAnchor) {
    pattern->anchored = true;
    i = 1;
  }
  while (i < length && code[i] != kOpEnd) {
    const uInt8 op = code[i];
    Item item = {};
    if (op == kOpEndAnchor) {
      item.op = kOpEndAnchor;
      i += 1;
    } else if (op >= kOpLiteral && RepeatOf(uInt8(op - kOpLiteral), &item.repeat)) {
      if (i + 1 >= length) return false;
      item.op = kOpLiteral;
      item.byte = code[i + 1];
      i += 2;
    } else if (op >= kOpAny && RepeatOf(uInt8(op - kOpAny), &item.repeat)) {
      item.op = kOpAny;
      i += 1;
    } else if (op >= kOpClass && RepeatOf(uInt8(op - kOpClass), &item.repeat)) {
      if (i + 1 >= length) return false;
      const int32 n = code[i + 1];
      if (n < 1 || i + 1 + n > length) return false;
      item.op = kOpClass;
      item.set = int32(pattern->sets.size());
      pattern->sets.push_back(ClassMembers(code + i + 2, n - 1));
      i += 1 + n;
    } else {
      return false;
    }
    pattern->items.push_back(item);
  }
  pattern->items.push_back(Item{kOpEnd, 0, 0, 0});
  return true;
}

// The (item, position) pairs that failed: a bit per pair while that stays
// small, otherwise a set of the pairs met.
class FailedStates {
 public:
  explicit FailedStates(uInt64 pairs) {
    if (pairs <= kMaxBits) bits_.resize(size_t(pairs));
  }
  bool Has(uInt64 key) const { return bits_.empty() ? set_.count(key) != 0 : bits_[size_t(key)]; }
  void Add(uInt64 key) {
    if (bits_.empty())
      set_.insert(key);
    else
      bits_[size_t(key)] = true;
  }

 private:
  static constexpr uInt64 kMaxBits = uInt64(1) << 24;
  std::vector<bool> bits_;
  std::unordered_set<uInt64> set_;
};

class Matcher {
 public:
  Matcher(const Pattern &pattern, const uInt8 *bytes, int32 length)
      : pattern_(pattern), s_(bytes), n_(length), runs_(pattern.items.size()),
        failed_(uInt64(pattern.items.size()) * uInt64(length + 1)) {}

  // The end of the match of every item at start, or -1.
  int32 MatchAt(int32 start);

 private:
  struct Choice {
    int32 item, position, count, least, most;
  };

  bool Takes(const Item &item, uInt8 c) const {
    return item.op == kOpAny || (item.op == kOpLiteral ? c == item.byte : pattern_.sets[size_t(item.set)].test(c));
  }
  uInt64 Key(int32 item, int32 position) const { return uInt64(item) * uInt64(n_ + 1) + uInt64(position); }
  bool Failed(int32 item, int32 position) const { return failed_.Has(Key(item, position)); }

  // The end of the run of bytes from p that the item takes. Backtracking
  // asks again and again inside one run, so the last run found per item is
  // kept: every position in it ends at the same place.
  // Positions are asked for downwards as bytes are given back, so a run
  // found earlier is also extended to the left.
  int32 RunEnd(int32 item, int32 p) {
    Run &run = runs_[size_t(item)];
    if (p >= run.from && p <= run.end) return run.end;
    const Item &it = pattern_.items[size_t(item)];
    int32 q = p;
    while (q < n_ && q != run.from && Takes(it, s_[q])) ++q;
    if (q != run.from || run.from > run.end) {
      while (q < n_ && Takes(it, s_[q])) ++q;
      run.end = q;
    }
    run.from = p;
    return run.end;
  }

  struct Run {
    int32 from = -1, end = -2;
  };

  const Pattern &pattern_;
  const uInt8 *s_;
  int32 n_;
  std::vector<Run> runs_;
  FailedStates failed_;
  std::vector<Choice> choices_;
};

int32 Matcher::MatchAt(int32 start) {
  int32 i = 0, p = start;
  choices_.clear();
  for (;;) {
    bool ok = !Failed(i, p);
    if (ok) {
      const Item &item = pattern_.items[size_t(i)];
      if (item.op == kOpEnd) return p;
      if (item.op == kOpEndAnchor) {
        ok = p == n_;
        ++i;
      } else if (item.repeat == 0) {
        ok = p < n_ && Takes(item, s_[p]);
        ++i;
        ++p;
      } else {
        const int32 limit = item.repeat == kRepeatOptional ? 1 : n_ - p;
        const int32 run = RunEnd(i, p) - p;
        const int32 most = run < limit ? run : limit;
        const int32 least = item.repeat == kRepeatOneOrMore ? 1 : 0;
        ok = most >= least;
        if (ok) {
          choices_.push_back({i, p, most, least, most});
          ++i;
          p += most;
        }
      }
      if (ok) continue;
    }
    // Back to the latest choice that can give a byte back; every state
    // left on the way has failed.
    for (;;) {
      if (choices_.empty()) return -1;
      Choice &choice = choices_.back();
      failed_.Add(Key(choice.item + 1, choice.position + choice.count));
      if (choice.count > choice.least) {
        --choice.count;
        i = choice.item + 1;
        p = choice.position + choice.count;
        break;
      }
      failed_.Add(Key(choice.item, choice.position));
      // Started later in the same run, a zero-or-more or one-or-more item
      // could only reach positions that just failed.
      if (pattern_.items[size_t(choice.item)].repeat != kRepeatOptional)
        // A position already marked was marked with the rest of its run,
        // which ends where this one does.
        for (int32 q = choice.position + 1; q <= choice.position + choice.most && !Failed(choice.item, q); ++q)
          failed_.Add(Key(choice.item, q));
      choices_.pop_back();
    }
  }
}

// Whether the output's handle holds the bytes.
bool HoldsBytes(const PieceOutput &out, const uInt8 *bytes) {
  if (!out.handle || !*out.handle || !bytes) return false;
  const uInt8 *block = reinterpret_cast<const uInt8 *>(**out.handle);
  return bytes >= block && bytes < block + DSGetHandleSize(reinterpret_cast<UHandle>(*out.handle));
}

}  // namespace

MgErr MatchPatternOutputs(LStrHandle compiled, int32 length, const uInt8 *bytes, int32 offset,
                          const PatternMatchOutputs &outputs) {
  if (!bytes || length < 0) length = 0;
  if (offset < 0) offset = 0;
  Pattern pattern;
  int32 start = -1, end = -1;
  if (compiled && *compiled && Decode(LStrBuf(*compiled), LStrLen(*compiled), &pattern) && offset <= length) {
    Matcher matcher(pattern, bytes, length);
    const Item &first = pattern.items[0];
    if (pattern.anchored) {
      end = matcher.MatchAt(offset);
      start = offset;
    } else {
      for (int32 p = offset; p < length && end < 0; ++p) {
        if (first.op == kOpLiteral && first.repeat == 0 && bytes[p] != first.byte) continue;
        end = matcher.MatchAt(p);
        start = p;
      }
    }
  }
  const bool found = end >= 0;
  if (!found) start = end = length;
  // An output handle may hold the string itself: copies are then taken
  // from a copy of it, as writing one output would change the others.
  std::vector<uInt8> copy;
  if (HoldsBytes(outputs.before, bytes) || HoldsBytes(outputs.match, bytes) || HoldsBytes(outputs.after, bytes))
    copy.assign(bytes, bytes + length);
  auto put = [&](const PieceOutput &out, int32 from, int32 n) {
    return PutPiece(out, (copy.empty() ? bytes : copy.data()) + from, n);
  };
  MgErr err = put(outputs.before, 0, start);
  if (!err) err = put(outputs.match, start, end - start);
  if (!err) err = put(outputs.after, end, length - end);
  if (outputs.offsetPast) *outputs.offsetPast = found ? end : -1;
  return err;
}

MgErr MatchPattern(LStrHandle compiled, int32 length, const uInt8 *bytes, int32 offset, uintptr_t before,
                   uintptr_t match, uintptr_t after, int32 *offsetPast) {
  const PatternMatchOutputs outputs = {PieceOutputFromArg(before), PieceOutputFromArg(match),
                                       PieceOutputFromArg(after), offsetPast};
  return MatchPatternOutputs(compiled, length, bytes, offset, outputs);
}
