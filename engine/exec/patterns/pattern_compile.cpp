// Compiling a pattern text into the byte string the matcher reads:
//   ^ at the very start  start anchor     $ at the very end  end anchor
//   .  any byte          [...]  class     \code  literal byte
//   * + ?  turn the item before them into its zero-or-more, one-or-more or
//          optional form; with no item before them they are literals
// A class is stored as the set it matches, written back canonically: an
// optional negation mark, '-' first when it is a member, then runs of
// three or more digits or letters as ranges and every other member once.
// So duplicates cost nothing and no class outgrows its one-byte length.
#include <algorithm>
#include <vector>

#include "exec/patterns/patterns_internal.h"

#include "zr/memory.h"
#include "zr/strings.h"

namespace {

bool IsRangeRun(int32 a, int32 b) {
  const int32 la = LexicalClass(uInt8(a));
  return la == LexicalClass(uInt8(b)) && (la == kLexDigit || la == kLexUpper || la == kLexLower);
}

// Writes the members of set canonically after the optional mark; returns
// the number of bytes written (at most kMaxClassMembers).
int32 WriteMembers(uInt8 mark, const ByteSet &set, uInt8 *out) {
  int32 n = 0;
  auto put = [&](uInt8 c) {
    if (n < kMaxClassMembers) out[n++] = c;
  };
  if (mark) put(mark);
  if (set.test('-')) put('-');
  for (int32 c = 0; c < 256; ++c) {
    if (!set.test(size_t(c)) || c == '-') continue;
    int32 last = c;
    while (last + 1 < 256 && set.test(size_t(last + 1)) && IsRangeRun(c, last + 1)) ++last;
    if (last - c >= 2) {
      put(uInt8(c));
      put('-');
      put(uInt8(last));
      c = last;
    } else {
      put(uInt8(c));
    }
  }
  return n;
}

// The members of a class as written (backslash codes decoded) up to its
// ']', advancing *p past it.
std::vector<uInt8> ReadClassSource(const uInt8 **p, const uInt8 *end) {
  std::vector<uInt8> members;
  while (*p < end && **p != ']') {
    members.push_back(ParseBackslashCode(p, end));
  }
  if (*p < end) ++*p;  // the ']'
  return members;
}

// Compiles one class at *p (past its '[') to out and returns the bytes
// written: never more than the class's text took, as every member of the
// canonical form stands for at least one byte of it.
int32 CompileClass(const uInt8 **p, const uInt8 *end, uInt8 *out) {
  const std::vector<uInt8> source = ReadClassSource(p, end);
  const int32 count = int32(source.size());
  uInt8 mark = 0;
  int32 first = 0;
  if (count > 0 && (source[0] == '^' || source[0] == '~')) {
    mark = source[0];
    first = 1;
  }
  uInt8 members[kMaxClassMembers];
  const int32 n = WriteMembers(mark, ClassMemberList(source.data() + first, count - first), members);
  // Unmarked, a first member '^' or '~' would read as a mark: it moves to
  // the end, where no range can take it in. A text whose members are only
  // those two bytes begins with one of them and so is marked; a single
  // member is a literal.
  auto isMark = [](uInt8 c) { return c == '^' || c == '~'; };
  if (!mark && n == 1 && isMark(members[0])) {
    out[0] = kOpLiteral;
    out[1] = members[0];
    return 2;
  }
  for (int32 turns = 0; !mark && turns < n && isMark(members[0]); ++turns)
    std::rotate(members, members + 1, members + n);
  out[0] = kOpClass;
  out[1] = uInt8(n + 1);
  for (int32 i = 0; i < n; ++i) out[2 + i] = members[i];
  return n + 2;
}

}  // namespace

MgErr CompilePattern(int32 length, const uInt8 *pattern, LStrHandle *compiled) {
  if (length < 0 || !pattern) length = 0;
  if (length > (0x7FFFFFFF - 10) / 2) return kErrMemFull;
  const int32 room = 2 * length + 10;
  if (DSSetHandleSizeOrNew(reinterpret_cast<UHandle *>(compiled), room + 4)) return kErrMemFull;
  uInt8 *out = LStrBuf(**compiled);
  int32 n = 0, lastItem = -1;  // lastItem: where the item a repeat may change starts
  const uInt8 *p = pattern, *end = pattern + length;
  while (p < end) {
    const uInt8 c = *p;
    const int32 itemStart = n;
    if (c == '^' && p == pattern) {
      out[n++] = kOpStartAnchor;
      ++p;
      lastItem = -1;
      continue;
    }
    if (c == '$' && p + 1 == end) {
      out[n++] = kOpEndAnchor;
      ++p;
      lastItem = -1;
      continue;
    }
    if ((c == '*' || c == '+' || c == '?') && lastItem >= 0) {
      out[lastItem] = uInt8(out[lastItem] + (c == '*' ? kRepeatZeroOrMore : c == '+' ? kRepeatOneOrMore : kRepeatOptional));
      lastItem = -1;
      ++p;
      continue;
    }
    if (c == '.') {
      out[n++] = kOpAny;
      ++p;
    } else if (c == '[') {
      ++p;
      n += CompileClass(&p, end, out + n);
    } else {
      out[n++] = kOpLiteral;
      out[n++] = ParseBackslashCode(&p, end);
    }
    lastItem = itemStart;
  }
  out[n++] = kOpEnd;
  (**compiled)->cnt = n;
  return DSSetHandleSize(reinterpret_cast<UHandle>(*compiled), n + 4) ? kErrMemFull : kErrNone;
}
