// Wildcard matching of a whole text against a whole pattern.
//
// A pattern is a sequence of tokens, each a run of literal characters
// followed by one wildcard: '?' (one character, not the stop character),
// the escape character (the next pattern character, matched byte for
// byte), '*' (any run of characters up to and including a stop character,
// but not across it) or "**" (any run). '*' and "**" that end the pattern
// take the rest of the text (a single '*' only when the rest holds no stop
// character); elsewhere they need at least one character of text left.
// The literal runs are compared with the caller's compare function.
//
// Matching one token at a time by recursion, trying every text position
// for every star, takes time exponential in the number of stars. Instead
// the matcher keeps the set of text positions that the pattern so far can
// have reached, as one flag per position, and moves the whole set across
// each token:
//   - a literal run keeps the positions where it compares equal, moved by
//     its length;
//   - '?' and an escaped character move each position by one character;
//   - a star spreads each position forward one character at a time,
//     including the stop character's position but not beyond it for '*'.
// The text matches when the position after its end is in the set after
// the last token. Each token costs one pass over the text (a literal run:
// one compare per reached position), so the whole match takes at most
// pattern length times text length steps.
#include <cstring>
#include <vector>

#include "zr/strings.h"
#include "zr/fonts.h"

namespace {
constexpr uInt8 kDefaultEscape = 0x60;  // the grave accent

// Offset of the character after the one at `at`, as the system font steps,
// and never past length.
int32 NextChar(const uInt8 *s, int32 at, int32 length) {
  if (at + 1 >= length) return at + 1;
  return Pin(TNextCharPos(s, at, gSystemFont), at + 1, length);
}

class Matcher {
 public:
  Matcher(const uInt8 *pattern, const uInt8 *text, int32 patternLength, int32 textLength, StrCompareProc compare,
          uInt8 escape, uInt8 stop)
      : pattern_(pattern),
        text_(text),
        patternLength_(patternLength),
        textLength_(textLength),
        compare_(compare),
        escape_(escape),
        stop_(stop),
        reach_(size_t(textLength) + 1),
        next_(size_t(textLength) + 1) {}

  bool Match() {
    reach_[0] = 1;
    for (int32 pos = 0;;) {
      int32 wildcard = pos;
      bool found = StrFindWildcard(pattern_, &wildcard, patternLength_, escape_);
      int32 run = Min(wildcard, patternLength_) - pos;
      if (!found) {
        int32 t = textLength_ - run;
        return t >= 0 && reach_[t] && RunEqual(pos, t, run);
      }
      if (run > 0 && !Step([&](int32 t) { return t + run <= textLength_ && RunEqual(pos, t, run) ? t + run : -1; }))
        return false;
      uInt8 c = pattern_[wildcard];
      if (c == '?') {
        pos = wildcard + 1;
        if (!Step([&](int32 t) { return t < textLength_ && !IsStop(t) ? NextChar(text_, t, textLength_) : -1; }))
          return false;
      } else if (c == escape_) {
        // An escape that ends the pattern stands for itself.
        int32 literal = wildcard + 1 < patternLength_ ? wildcard + 1 : wildcard;
        int32 length = NextChar(pattern_, literal, patternLength_) - literal;
        pos = literal + length;
        if (!Step([&](int32 t) {
              return t + length <= textLength_ && memcmp(pattern_ + literal, text_ + t, size_t(length)) == 0
                         ? t + length
                         : -1;
            }))
          return false;
      } else {
        bool crossesStop = wildcard + 1 < patternLength_ && pattern_[wildcard + 1] == '*';
        pos = wildcard + (crossesStop ? 2 : 1);
        if (pos >= patternLength_) return StarTakesRest(crossesStop);
        if (!Spread(crossesStop)) return false;
      }
    }
  }

 private:
  bool IsStop(int32 t) const { return stop_ != 0 && text_[t] == stop_; }

  bool RunEqual(int32 pos, int32 t, int32 run) const {
    return run == 0 || compare_(reinterpret_cast<const char *>(pattern_ + pos),
                                reinterpret_cast<const char *>(text_ + t), run) == 0;
  }

  // Moves every reached position t to move(t) (-1: the token fails there).
  // False when no position is left.
  template <class Move>
  bool Step(Move move) {
    std::fill(next_.begin(), next_.end(), 0);
    bool any = false;
    for (int32 t = 0; t <= textLength_; ++t) {
      if (!reach_[t]) continue;
      int32 to = move(t);
      if (to >= 0) next_[to] = 1, any = true;
    }
    reach_.swap(next_);
    return any;
  }

  // A star followed by more pattern: from each reached position with text
  // left, every position reached by stepping characters, the position of a
  // stop character included, but for a single star none after it.
  bool Spread(bool crossesStop) {
    std::fill(next_.begin(), next_.end(), 0);
    bool any = false;
    for (int32 t = 0; t < textLength_; ++t) {
      if (reach_[t]) next_[t] = 1;
      if (!next_[t]) continue;
      any = true;
      if (!crossesStop && IsStop(t)) continue;
      int32 to = NextChar(text_, t, textLength_);
      if (to < textLength_) next_[to] = 1;
    }
    reach_.swap(next_);
    return any;
  }

  // A star that ends the pattern takes the rest of the text from any
  // reached position; a single star only a rest without a stop character.
  bool StarTakesRest(bool crossesStop) const {
    int32 from = 0;
    if (!crossesStop && stop_ != 0)
      for (int32 t = textLength_ - 1; t >= 0; --t)
        if (text_[t] == stop_) {
          from = t + 1;
          break;
        }
    for (int32 t = from; t <= textLength_; ++t)
      if (reach_[t]) return true;
    return false;
  }

  const uInt8 *pattern_, *text_;
  int32 patternLength_, textLength_;
  StrCompareProc compare_;
  uInt8 escape_, stop_;
  std::vector<uInt8> reach_, next_;
};
}  // namespace

Bool32 StrFindWildcard(const uInt8 *pattern, int32 *position, int32 patternLength, uInt8 escape) {
  for (int32 at = *position; at < patternLength; at = NextChar(pattern, at, patternLength)) {
    uInt8 c = pattern[at];
    if (c == '*' || c == '?' || c == escape) {
      *position = at;
      return true;
    }
  }
  *position = Max(*position, patternLength);
  return false;
}

Bool32 StrSearchCmp(const uInt8 *pattern, const uInt8 *text, int32 patternLength, int32 textLength,
                    StrCompareProc compare, uInt8 escape, uInt8 stop) {
  if (patternLength < 0 || textLength < 0) return false;
  Matcher matcher(pattern, text, patternLength, textLength, compare ? compare : StrNCaseCmp,
                  escape ? escape : kDefaultEscape, stop);
  return matcher.Match();
}
