// Character classes: the set of bytes a class's member list matches.
#include "exec/patterns/patterns_internal.h"

namespace {

// Ranges join two digits, two upper-case or two lower-case letters.
int32 RangeClass(uInt8 c) {
  const int32 lexical = LexicalClass(c);
  return lexical == kLexDigit || lexical == kLexUpper || lexical == kLexLower ? lexical : -1;
}

}  // namespace

ByteSet ClassMemberList(const uInt8 *members, int32 count) {
  ByteSet set;
  for (int32 i = 0; i < count;) {
    const uInt8 first = members[i];
    if (i + 2 < count && members[i + 1] == '-' && RangeClass(first) >= 0 && RangeClass(first) == RangeClass(members[i + 2]) &&
        first <= members[i + 2]) {
      for (int32 c = first; c <= members[i + 2]; ++c) set.set(size_t(c));
      i += 3;
    } else {
      set.set(first);
      ++i;
    }
  }
  return set;
}

ByteSet ClassMembers(const uInt8 *members, int32 count) {
  const bool caretNegated = count > 0 && members[0] == '^';
  if (!caretNegated && !(count > 0 && members[0] == '~')) return ClassMemberList(members, count);
  ByteSet set = ClassMemberList(members + 1, count - 1);
  set.flip();
  if (caretNegated)
    for (int32 c = 0; c < ' '; ++c) set.reset(size_t(c));
  return set;
}
